#pragma once

#include "platform/CameraDevice.h"
#include "platform/CaptureBackend.h"

#include <QString>

#include <cstdint>
#include <functional>

class Queue;

// Starts and stops the capture for the main queue. The capture backend blocks,
// so it is driven on the camera queue, one request at a time in the order
// asked. Every start and stop begins a new generation: a start's result or a
// capture error that comes back after a newer request is dropped. A running
// capture that fails is stopped and, 2 seconds later, a retry is asked for.
// Jobs it queues refer to it: it outlives both queues' work.
class CameraSession {
public:
    static constexpr double retryDelay = 2.0;

    struct Outcome {
        bool started = false;
        QString name;     // the camera's
        QString view;     // the chosen wide format, "1920×1080"; empty under a preset
        QString failure;  // why it did not start, for people
        bool builtIn = false;  // the computer's own camera
    };
    struct Hooks {
        // Camera queue, after each start, also one whose result is dropped.
        std::function<void(const Outcome&)> configured;
        // Camera queue, after each stop.
        std::function<void()> stopped;
        // Main queue: the result of the newest start, unless stopped since.
        std::function<void(const Outcome&)> published;
        // Main queue, `retryDelay` after a running capture failed.
        std::function<void()> retry;
    };

    CameraSession(CaptureBackend& backend, Queue& main, Queue& camera);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Frames of every later start go here, on a capture thread.
    void setFrameHandler(CaptureBackend::FrameHandler handler) { frames_ = std::move(handler); }

    // Main queue. Capturing counts as running from here until stop(), a failed
    // start or a capture error.
    void start(const CameraDevice& device);
    // Main queue. Nothing when not running.
    void stop();
    bool running() const { return running_; }

private:
    void finish(uint64_t generation, const Outcome& outcome);
    void fail(uint64_t generation);

    CaptureBackend& backend_;
    Queue& main_;
    Queue& camera_;
    Hooks hooks_;
    CaptureBackend::FrameHandler frames_;
    bool running_ = false;
    uint64_t generation_ = 0;
};
