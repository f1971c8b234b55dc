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
    // The process-wide instance; it takes over the signals when first used,
    // and emits received() for one caught before it existed.
    static TerminationSignal& shared();

    // Catches the signals from now on, before any event loop exists: one that
    // comes now is kept for shared(). A broken pipe (SIGPIPE) stops ending the
    // process too: the write fails instead. Safe to call more than once.
    static void catchFromNow();
    // Whether a termination signal was caught so far.
    static bool arrived();

    // One not tied to the signal (tests call deliver()).
    TerminationSignal() = default;
    ~TerminationSignal() override;

    // Emits received() once.
    void deliver();

signals:
    void received();

private:
    // Reads the signals caught from now on on the main thread.
    void listen();
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
