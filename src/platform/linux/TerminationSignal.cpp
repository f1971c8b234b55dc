#include "platform/linux/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end of the self-pipe, read by the signal handler.
volatile std::sig_atomic_t pipeWriteEnd = -1;
int pipeReadEnd = -1;

extern "C" void onTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = saved;
}
}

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

bool TerminationSignal::listen()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    pipeReadEnd = fds[0];
    pipeWriteEnd = fds[1];

    notifier_ = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::readPipe);

    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool caught = ::sigaction(SIGTERM, &action, nullptr) == 0;
    // Ctrl+C and a closed terminal end the application as a kill does. One
    // started to outlive its terminal (nohup) finds the signal ignored and
    // keeps it so.
    for (const int interrupt : {SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(interrupt, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        caught = ::sigaction(interrupt, &action, nullptr) == 0 && caught;
    }
    return caught;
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
