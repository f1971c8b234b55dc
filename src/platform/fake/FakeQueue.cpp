/*
 * Runs jobs on the caller's thread against a clock that only advance() moves. Jobs leave their
 * container before they run, so they may queue more work.
 */
#include "platform/fake/FakeQueue.h"

#include <cmath>

void FakeQueue::after(double seconds, Job job)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    delayed_.emplace(now_ + seconds, std::move(job));
}

int FakeQueue::drain()
{
    int ran = 0;
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        job();
        ++ran;
    }
    return ran;
}

void FakeQueue::advance(double seconds)
{
    const double end = now_ + seconds;
    drain();
    while (!delayed_.empty() && delayed_.begin()->first <= end) {
        auto first = delayed_.begin();
        // Time stops at each due moment, so a follow-up delay counts from there: advancing 5 from
        // 0, a job due at 2 that asks for 2 more runs again at 4.
        now_ = std::max(now_, first->first);
        Job job = std::move(first->second);
        delayed_.erase(first);
        job();
        drain();
    }
    now_ = end;
}
