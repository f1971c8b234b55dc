#pragma once

#include <functional>

// A serial queue of jobs: jobs run one at a time, in the order they were given.
class Queue {
public:
    using Job = std::function<void()>;
    virtual ~Queue() = default;

    // Runs the job later, after every job given before it.
    virtual void async(Job job) = 0;
    // Runs the job and waits for it. From the queue's own thread it runs at once.
    virtual void sync(Job job) = 0;
    // Runs the job after at least `seconds`; a negative or non-finite delay counts as 0.
    virtual void after(double seconds, Job job) = 0;
    // Whether the calling thread is the queue's own.
    virtual bool isCurrent() const = 0;
};
