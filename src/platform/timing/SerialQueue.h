#pragma once

#include "platform/timing/Queue.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// A serial queue on a thread of its own, named for debuggers.
class SerialQueue final : public Queue {
public:
    // How eagerly the system schedules the queue's thread against the
    // process's other threads.
    enum class Priority {
        normal,
        // Background work that may wait (a few nice steps down).
        lower,
        // Work that must keep up with a device: the highest the process may take.
        highest,
    };

    explicit SerialQueue(QString label, Priority priority = Priority::normal);
    // Finishes the jobs already due, drops delayed ones, and joins the thread.
    ~SerialQueue() override;

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Job job) override;
    void sync(Job job) override;
    void after(double seconds, Job job) override;
    bool isCurrent() const override;

    const QString& label() const { return label_; }
    // The nice value the queue's thread runs at (set once it started).
    int niceness() const;

private:
    void run();

    QString label_;
    Priority priority_;
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::multimap<std::chrono::steady_clock::time_point, Job> delayed_;
    bool stopping_ = false;
    int niceness_ = 0;
    bool started_ = false;
    std::thread thread_;
};
