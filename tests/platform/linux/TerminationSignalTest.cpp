/*
 * Raises real signals to check that TerminationSignal turns them into one notification delivered
 * by the event loop, and that they no longer end the process. The second test needs no loop and
 * runs in a child process, since a failure there could kill it.
 */
#include "platform/linux/desktop/TerminationSignal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

TEST(TerminationSignal, SignalRunsHandlersInOrderOnTheMainThreadInsteadOfEnding)
{
    std::vector<int> ran;
    auto& signal = TerminationSignal::shared();
    QObject::connect(&signal, &TerminationSignal::received, [&] { ran.push_back(1); });
    QObject::connect(&signal, &TerminationSignal::received, [&] { ran.push_back(2); });

    // Several before the loop turns, Ctrl+C and a hang-up among them: one termination.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(ran.empty()) << "handlers never run inside the signal";

    // The time limit turns a notification that never comes into a failed test instead of a hang.
    const QDeadlineTimer deadline(10000);
    while (ran.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more turn would deliver a second notification if the four signals had caused more than
    // one.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(TerminationSignal, CaughtBeforeAnyLoopAndABrokenPipeNeverEndsTheProcess)
{
    // This style starts the test program afresh for the child, so handlers installed by the test
    // above are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignal::catchFromNow();
            int fds[2];
            if (::pipe(fds) != 0)
                ::_exit(3);
            ::close(fds[0]);
            const bool broken = ::write(fds[1], "x", 1) == -1 && errno == EPIPE;
            ::raise(SIGTERM);
            ::raise(SIGINT);
            ::_exit(broken && TerminationSignal::arrived() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
