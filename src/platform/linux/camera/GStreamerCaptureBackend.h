#pragma once

#include "platform/camera/CaptureBackend.h"
#include "platform/camera/FramePool.h"
#include "platform/linux/camera/Nv12Copy.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class Clock;
typedef struct _GError GError;
typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstSample GstSample;
typedef struct _GstVideoInfo GstVideoInfo;

// Captures through a GStreamer pipeline: the source, a JPEG decoder for MJPEG,
// conversion to NV12 and an app sink. A thread of its own copies the newest
// frame into a pooled VideoFrame and hands it out; frames that arrive while it
// is busy replace one another. A source that reaches its end starts over, so a
// file plays in a loop at its own rate.
class GStreamerCaptureBackend final : public CaptureBackend {
public:
    // `startTimeout`: seconds a source may take to deliver its first frame.
    explicit GStreamerCaptureBackend(Clock& clock, double startTimeout = 5.0);
    ~GStreamerCaptureBackend() override;

    GStreamerCaptureBackend(const GStreamerCaptureBackend&) = delete;
    GStreamerCaptureBackend& operator=(const GStreamerCaptureBackend&) = delete;

    Result start(const Request& request, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;

    // The pipeline for a request, in gst-launch syntax.
    static QString pipelineDescription(const Request& request);

private:
    struct Callbacks;  // GStreamer's entry points into the backend
    void handle(GstMessage* message);
    void takeSample();
    void startOver();
    void report(GError* error, const char* debug);
    void deliverFrames();
    void deliver(GstSample* sample, double time);

    Clock& clock_;
    double startTimeout_;
    FrameHandler onFrame_;
    ErrorHandler onError_;
    GstElement* pipeline_ = nullptr;
    GstElement* sink_ = nullptr;
    std::thread delivery_;

    std::mutex mutex_;  // guards the fields down to the next blank line
    std::condition_variable changed_;
    GstSample* newest_ = nullptr;
    double newestTime_ = 0;
    bool stopping_ = false;
    bool starting_ = false;
    bool errorReported_ = false;
    bool sampled_ = false;
    GError* startError_ = nullptr;
    char* startErrorDebug_ = nullptr;
    int restartsPending_ = 0;
    bool sampleSinceRestart_ = false;

    // Held while the error handler runs, so that stop() can wait for it.
    std::mutex reporting_;

    // The delivery thread's own.
    FramePool pool_;
    Nv12Copy copy_;
    GstCaps* caps_ = nullptr;  // the caps `info_` was read from
    GstVideoInfo* info_;
    bool limitedRange_ = false;
};
