#pragma once

#include "platform/camera/CaptureBackend.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// Error reports of a capture, from its threads.
class ErrorLog {
public:
    CaptureBackend::ErrorHandler handler()
    {
        return [this](const QString& description) {
            std::lock_guard lock(mutex_);
            errors_.push_back(description);
            changed_.notify_all();
        };
    }
    // The reports so far, once there are `count` or the time is up.
    std::vector<QString> waitFor(size_t count, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return errors_.size() >= count; });
        return errors_;
    }
    std::vector<QString> waitForOne(std::chrono::seconds limit = std::chrono::seconds(20)) { return waitFor(1, limit); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<QString> errors_;
};
