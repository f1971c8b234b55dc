#include "platform/linux/desktop/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The self-pipe: the signal handler writes, the main thread reads.
volatile std::sig_atomic_t pipeWriteEnd = -1;
int pipeReadEnd = -1;
volatile std::sig_atomic_t caught = 0;

extern "C" void onTerminate(int)
{
    const int saved = errno;
    caught = 1;
    const char byte = 1;
    // A full pipe already holds a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = saved;
}

// Unlike ignoring it, a handler does not pass on to the programs Peeklid starts.
extern "C" void onBrokenPipe(int) {}

void install(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}
}

void TerminationSignal::catchFromNow()
{
    if (pipeReadEnd >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    pipeReadEnd = fds[0];
    pipeWriteEnd = fds[1];

    install(SIGTERM, onTerminate);
    // Ctrl+C and a closed terminal end the application as a kill does. One
    // started to outlive its terminal (nohup) finds the signal ignored and
    // keeps it so.
    for (const int interrupt : {SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(interrupt, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        install(interrupt, onTerminate);
    }
    install(SIGPIPE, onBrokenPipe);
}

bool TerminationSignal::arrived() { return caught != 0; }

TerminationSignal& TerminationSignal::shared()
{
    static TerminationSignal* instance = [] {
        auto* signal = new TerminationSignal;
        signal->listen();
        return signal;
    }();
    return *instance;
}

TerminationSignal::~TerminationSignal() = default;

void TerminationSignal::listen()
{
    catchFromNow();
    if (pipeReadEnd < 0)
        return;
    // A signal already in the pipe wakes the notifier at the loop's first turn.
    notifier_ = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::readPipe);
}

void TerminationSignal::readPipe()
{
    // Several signals before this turn count as one termination.
    char buffer[64];
    while (::read(pipeReadEnd, buffer, sizeof buffer) > 0) {
    }
    deliver();
}

void TerminationSignal::deliver() { emit received(); }
