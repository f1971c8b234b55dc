#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

// The termination signals turned into an event of the main queue: SIGTERM, and
// SIGINT (Ctrl+C) and SIGHUP (the terminal closed) unless they were ignored when
// the process started. The signal no longer ends the process; instead each
// handler runs, in the order they were added, on the main thread. A handler
// that wants the process to end exits the event loop itself.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // The process-wide instance; it takes over the signals when first used.
    static TerminationSignal& shared();

    // A handler list of its own, not tied to the signal (tests call deliver()).
    TerminationSignal() = default;
    ~TerminationSignal() override;

    void addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
    // Runs every handler once, in order.
    void deliver();

private:
    // Catches the signals from now on. Returns false when that could not be set up.
    bool listen();
    void readPipe();

    std::vector<Handler> handlers_;
    QSocketNotifier* notifier_ = nullptr;
};
