#pragma once

#include "platform/timing/Queue.h"

#include <deque>
#include <map>
#include <mutex>

// A queue that runs nothing until the test says so. Delayed jobs run when the
// test advances the queue's own time past them. Other threads may give it
// jobs; only the test's thread runs them.
class FakeQueue final : public Queue {
public:
    void async(Job job) override;
    void sync(Job job) override { job(); }
    void after(double seconds, Job job) override;
    bool isCurrent() const override { return true; }

    // Runs queued jobs, including those they queue, until none is left.
    // Returns how many ran.
    int drain();
    // Moves time on, running each delayed job that falls due (and draining after
    // each), in order of due time.
    void advance(double seconds);

    size_t pending() const;
    size_t delayedCount() const;
    double now() const;

private:
    // The next job due by `end`, if any; moves the queue's time to it.
    bool takeDelayed(double end, Job& job);

    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    std::multimap<double, Job> delayed_;
    double now_ = 0;
};
