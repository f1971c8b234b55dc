#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

// The termination signals turned into an event of the main queue: SIGTERM, and
// SIGINT (Ctrl+C) and SIGHUP (the terminal closed) unless they were ignored when
// the process started. The signal no longer ends the process; instead
// received() is emitted on the main thread. A receiver that wants the process
// to end exits the event loop itself.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    // The process-wide instance; it takes over the signals when first used.
    static TerminationSignal& shared();

    // One not tied to the signal (tests call deliver()).
    TerminationSignal() = default;
    ~TerminationSignal() override;

    // Emits received() once.
    void deliver();

signals:
    void received();

private:
    // Catches the signals from now on. Returns false when that could not be set up.
    bool listen();
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
