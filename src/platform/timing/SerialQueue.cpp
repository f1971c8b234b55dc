#include "platform/timing/SerialQueue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <future>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Nice steps below the process for work that may wait.
constexpr int kLowerBy = 4;

int currentNice()
{
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)));
    return errno == 0 ? value : 0;
}

// On Linux a nice value set for a thread id applies to that thread alone.
bool setNice(int value) { return ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), value) == 0; }

// Sets the calling thread's priority and gives the nice value it runs at.
int applyPriority(SerialQueue::Priority priority)
{
    const int base = currentNice();
    switch (priority) {
    case SerialQueue::Priority::normal: break;
    case SerialQueue::Priority::lower: setNice(std::min(base + kLowerBy, 19)); break;
    case SerialQueue::Priority::highest:
        // Whatever RLIMIT_NICE or the process's privileges allow: try from the
        // top down and keep the first the system accepts.
        for (int value = -20; value < base; ++value)
            if (setNice(value))
                break;
        break;
    }
    return currentNice();
}

} // namespace

SerialQueue::SerialQueue(QString label, Priority priority)
    : label_(std::move(label)), priority_(priority), thread_([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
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

int SerialQueue::niceness() const
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return started_; });
    return niceness_;
}

void SerialQueue::run()
{
    const QByteArray name = label_.right(15).toUtf8();
    pthread_setname_np(pthread_self(), name.constData());
    const int niceness = applyPriority(priority_);
    std::unique_lock lock(mutex_);
    niceness_ = niceness;
    started_ = true;
    wake_.notify_all();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            jobs_.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        if (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
        if (delayed_.empty())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, delayed_.begin()->first);
    }
}
