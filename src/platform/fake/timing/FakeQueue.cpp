/*
 * Holds jobs until the test runs them through drain() or advance(). The mutex guards the job lists
 * and the time but is released before a job runs, so a job can queue more work without deadlock.
 */
#include "platform/fake/timing/FakeQueue.h"

#include <algorithm>
#include <cmath>

void FakeQueue::async(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

void FakeQueue::after(double seconds, Job job)
{
    // A NaN key would break the map's ordering. Even a delay of zero waits for advance(); drain()
    // alone does not run it.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    std::lock_guard lock(mutex_);
    delayed_.emplace(now_ + seconds, std::move(job));
}

int FakeQueue::drain()
{
    int ran = 0;
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty())
                return ran;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ++ran;
    }
}

bool FakeQueue::takeDelayed(double end, Job& job)
{
    std::lock_guard lock(mutex_);
    if (delayed_.empty() || delayed_.begin()->first > end)
        return false;
    auto first = delayed_.begin();
    // Time stands at the job's due time while it runs. From 0, advance(5) runs a job due at 2, and
    // if that calls after(1), the new job is due at 3 and runs in the same advance.
    now_ = std::max(now_, first->first);
    job = std::move(first->second);
    delayed_.erase(first);
    return true;
}

void FakeQueue::advance(double seconds)
{
    const double end = now() + seconds;
    drain();
    Job job;
    while (takeDelayed(end, job)) {
        job();
        drain();
    }
    std::lock_guard lock(mutex_);
    now_ = end;
}

size_t FakeQueue::pending() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

size_t FakeQueue::delayedCount() const
{
    std::lock_guard lock(mutex_);
    return delayed_.size();
}

double FakeQueue::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}
