#pragma once

#include "platform/camera/CameraDevice.h"
#include "platform/camera/CaptureBackend.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class Queue;

// Starts and stops the capture for the main queue. The capture backend blocks,
// so it is driven on the camera queue, one request at a time in the order
// asked. Every start and stop begins a new generation: a start's result or a
// capture error that comes back after a newer request is dropped. A start
// that fails, and a running capture that fails or goes silent, end the
// capture and, 2 seconds later, a retry is asked for, unless the capture was
// started or stopped again meanwhile. Jobs it queues refer to it: it outlives
// both queues' work.
class CameraSession {
public:
    static constexpr double retryDelay = 2.0;
    // A running capture counts as silent, and so as failed, once this many
    // looks in a row, a second apart, found no new frame.
    static constexpr double silenceLookInterval = 1.0;
    static constexpr int silentLooks = 5;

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
        // Main queue: the result of the newest start, unless stopped since,
        // and the failure of a running capture (`started` false).
        std::function<void(const Outcome&)> published;
        // Main queue, `retryDelay` after a start or a running capture failed.
        std::function<void()> retry;
    };

    CameraSession(CaptureBackend& backend, Queue& main, Queue& camera);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Frames of every later start go here, on a capture thread.
    void setFrameHandler(CaptureBackend::FrameHandler handler) { frames_ = std::move(handler); }

    // Main queue. Capturing counts as running from here until stop(), a failed
    // start, a capture error or a silent capture.
    void start(const CameraDevice& device);
    // Main queue. Nothing when not running.
    void stop();
    bool running() const { return running_; }

private:
    void finish(uint64_t generation, const Outcome& outcome);
    void fail(uint64_t generation, const QString& why);
    void retryLater();
    void lookForFrames(uint64_t generation);

    CaptureBackend& backend_;
    Queue& main_;
    Queue& camera_;
    Hooks hooks_;
    CaptureBackend::FrameHandler frames_;
    bool running_ = false;
    uint64_t generation_ = 0;
    Outcome started_;  // the running capture's start

    // Frames of every capture so far, counted on the capture thread.
    std::atomic<uint64_t> frameCount_ = 0;
    // Main queue: the count at the last look, and the looks in a row that
    // found it unchanged.
    uint64_t lookedAtCount_ = 0;
    int quietLooks_ = 0;
};
