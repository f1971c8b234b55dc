#pragma once

#include "platform/camera/CaptureBackend.h"

#include <deque>
#include <vector>

// A capture whose starts succeed or fail as the test scripts them, and whose
// frames and errors the test sends. Records every request.
class FakeCaptureBackend final : public CaptureBackend {
public:
    Result start(const Request& request, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;

    // Results for the next starts, in order; a start without one succeeds.
    void willAnswer(Result result) { answers_.push_back(std::move(result)); }

    // What a running capture would send; nothing when it does not run.
    void sendFrame(const FramePtr& frame, double time);
    void sendError(const QString& description);

    bool running() const { return running_; }
    const std::vector<Request>& requests() const { return requests_; }
    int stops() const { return stops_; }

private:
    std::deque<Result> answers_;
    std::vector<Request> requests_;
    FrameHandler onFrame_;
    ErrorHandler onError_;
    bool running_ = false;
    int stops_ = 0;
};
