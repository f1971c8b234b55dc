/*
 * Runs jobs one at a time on its own thread. async() and after() add work under the mutex and wake
 * run(), which moves delayed jobs that are due behind the waiting ones and then takes the front
 * job.
 */
#include "platform/SerialQueue.h"

#include <cmath>
#include <future>
#include <pthread.h>

SerialQueue::SerialQueue(QString label) : label_(std::move(label)), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for the jobs already queued, so the destructor must not run on this queue's own
    // thread.
    thread_.join();
}

void SerialQueue::async(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void SerialQueue::sync(Job job)
{
    // Waiting here on the queue's own thread would never end, as the new job could start only
    // after the current one returned.
    if (isCurrent()) {
        job();
        return;
    }
    std::promise<void> done;
    async([&] {
        job();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::after(double seconds, Job job)
{
    // NaN and infinity also become 0 and run without delay.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Anything beyond a year is as good as never; keeps the time point in range.
    seconds = std::min(seconds, 365.0 * 86400.0);
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    {
        std::lock_guard lock(mutex_);
        delayed_.emplace(due, std::move(job));
    }
    wake_.notify_all();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::run()
{
    const QByteArray name = label_.right(15).toUtf8();
    pthread_setname_np(pthread_self(), name.constData());
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            jobs_.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        if (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Unlocked so that the job itself can call async() or after() without deadlock.
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        // Reached only with jobs_ empty: queued jobs still run at shutdown, while delayed ones not
        // yet due are dropped.
        if (stopping_)
            return;
        if (delayed_.empty())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, delayed_.begin()->first);
    }
}
