#pragma once

#include "platform/Queue.h"

#include <deque>
#include <map>

// A queue that runs nothing until the test says so. Delayed jobs run when the
// test advances the queue's own time past them.
class FakeQueue final : public Queue {
public:
    void async(Job job) override { jobs_.push_back(std::move(job)); }
    void sync(Job job) override { job(); }
    void after(double seconds, Job job) override;
    bool isCurrent() const override { return true; }

    // Runs queued jobs, including those they queue, until none is left.
    // Returns how many ran.
    int drain();
    // Moves time on, running each delayed job that falls due (and draining after
    // each), in order of due time.
    void advance(double seconds);

    size_t pending() const { return jobs_.size(); }
    size_t delayedCount() const { return delayed_.size(); }
    double now() const { return now_; }

private:
    std::deque<Job> jobs_;
    std::multimap<double, Job> delayed_;
    double now_ = 0;
};
