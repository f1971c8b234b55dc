/*
 * Checks SerialQueue with real threads and delays, and FakeQueue with time that the test moves by
 * hand. The SerialQueue tests wait through sync or a promise before they read what the jobs wrote.
 * FakeQueue runs its jobs inside drain and advance, so results can be read right after those
 * calls.
 */
#include "platform/timing/SerialQueue.h"
#include "platform/fake/timing/FakeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(SerialQueue, RunsJobsInOrderOneAtATime)
{
    SerialQueue queue("test.serial");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue.async([&order, i] { order.push_back(i); });
    // This empty job is queued last and sync waits for it, so the hundred before it are done and
    // order can be read without a lock.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SerialQueue, SyncFromItsOwnThreadDoesNotDeadlock)
{
    SerialQueue queue("test.reentrant");
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // The queue's thread is busy with the outer job, so waiting for a queued inner one would
        // never end; it has to run in place.
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DelayedJobsRunAfterTheirDelay)
{
    SerialQueue queue("test.after");
    std::promise<void> ran;
    std::atomic<int> order{0};
    int first = 0, second = 0;
    queue.after(0.05, [&] {
        second = ++order;
        ran.set_value();
    });
    // A NaN delay counts as none: this job is queued second but takes number 1, while the one 0.05
    // s away takes 2.
    queue.after(std::numeric_limits<double>::quiet_NaN(), [&] { first = ++order; });
    ran.get_future().wait();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(SerialQueue, PrioritiesOrderTheThreadsNiceValues)
{
    SerialQueue normal("test.normal");
    SerialQueue lower("test.lower", SerialQueue::Priority::lower);
    SerialQueue highest("test.highest", SerialQueue::Priority::highest);
    EXPECT_GT(lower.niceness(), normal.niceness());
    // Without the right to raise priority, the highest is the process's own.
    EXPECT_LE(highest.niceness(), normal.niceness());
    // The nice value is the thread's own, as its jobs see it.
    int seen = 100;
    // On Linux getpriority accepts a thread id here and answers for that thread alone. The
    // starting 100 is outside the nice range, so a job that never ran cannot match.
    lower.sync([&] { seen = ::getpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid))); });
    EXPECT_EQ(seen, lower.niceness());
}

TEST(FakeQueue, RunsOnlyWhenDrainedOrAdvanced)
{
    FakeQueue queue;
    std::vector<int> ran;
    queue.async([&] {
        ran.push_back(1);
        queue.async([&] { ran.push_back(2); });
    });
    queue.after(2.0, [&] { ran.push_back(4); });
    queue.after(1.0, [&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());
    // Job 1 queues job 2 while the drain is running, and the same drain runs it too, hence 2.
    // Delayed jobs stay until time is advanced.
    EXPECT_EQ(queue.drain(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    queue.advance(1.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // 1.5 + 0.5 reaches exactly 2.0, and a job due at that very moment runs.
    queue.advance(0.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(queue.now(), 2.0);
}

} // namespace
