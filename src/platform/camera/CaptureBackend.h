#pragma once

#include "platform/camera/CameraFormat.h"
#include "platform/camera/VideoFrame.h"

#include <QString>

#include <functional>
#include <optional>

// Runs one camera at a time and hands out its frames (NV12, full range).
// start() and stop() block, and are called from one queue only.
class CaptureBackend {
public:
    struct Request {
        QString source;                      // CameraDevice::source
        std::optional<CameraFormat> format;  // none: whatever the source gives
    };
    struct Result {
        enum class Outcome {
            started,
            busy,      // another program holds the camera
            failed,    // could not be opened; `description` says why
            timedOut,  // never came up
        };
        Outcome outcome = Outcome::started;
        QString description;
    };
    // Called on a capture thread; `time` is the monotonic clock when the frame
    // arrived. The frame may be kept: it returns to a small pool once released.
    using FrameHandler = std::function<void(const FramePtr& frame, double time)>;
    // Called on a capture thread, at most once per start, when a running
    // capture fails.
    using ErrorHandler = std::function<void(const QString& description)>;

    virtual ~CaptureBackend() = default;

    // Stops what runs, opens the source and returns once its first frame is in
    // or it failed. Frames may reach the handler before start() returns;
    // errors only after a successful start. Neither runs after stop().
    virtual Result start(const Request& request, FrameHandler onFrame, ErrorHandler onError) = 0;
    // Closes the source; no handler runs once it returns.
    virtual void stop() = 0;
};
