/*
 * Plays back queued start results and keeps the handlers of a successful start, through which
 * frames and errors are then sent synchronously. Stopping drops both handlers, so later sends do
 * nothing.
 */
#include "platform/fake/camera/FakeCaptureBackend.h"

CaptureBackend::Result FakeCaptureBackend::start(const Request& request, FrameHandler onFrame, ErrorHandler onError)
{
    requests_.push_back(request);
    // A default result means started, which is what an empty script yields.
    Result result;
    if (!answers_.empty()) {
        result = std::move(answers_.front());
        answers_.pop_front();
    }
    // A failed start also ends any earlier running state.
    running_ = result.outcome == Result::Outcome::started;
    if (running_) {
        onFrame_ = std::move(onFrame);
        onError_ = std::move(onError);
    }
    return result;
}

void FakeCaptureBackend::stop()
{
    ++stops_;
    running_ = false;
    onFrame_ = nullptr;
    onError_ = nullptr;
}

void FakeCaptureBackend::sendFrame(const FramePtr& frame, double time)
{
    if (running_ && onFrame_)
        onFrame_(frame, time);
}

void FakeCaptureBackend::sendError(const QString& description)
{
    if (running_ && onError_)
        onError_(description);
}
