#pragma once

#include "platform/Queue.h"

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
    explicit SerialQueue(QString label);
    // Finishes the jobs already due, drops delayed ones, and joins the thread.
    ~SerialQueue() override;

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Job job) override;
    void sync(Job job) override;
    void after(double seconds, Job job) override;
    bool isCurrent() const override;

    const QString& label() const { return label_; }

private:
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::multimap<std::chrono::steady_clock::time_point, Job> delayed_;
    bool stopping_ = false;
    std::thread thread_;
};
