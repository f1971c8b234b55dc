/*
 * Passes each capture request from the main queue to the camera queue and brings the result back
 * to the main queue, where finish or fail publishes it. The running flag, the generation and the
 * silence counters are touched on the main queue only, so they need no lock; the atomic frame
 * count is what the capture thread shares with it. Hooks are read on both queues without a lock,
 * so they must be set before the first start.
 */
#include "watcher/camera/CameraSession.h"

#include "platform/timing/Queue.h"
#include "watcher/camera/CameraChoice.h"

namespace {

QString failureText(const CaptureBackend::Result& result)
{
    using Outcome = CaptureBackend::Result::Outcome;
    switch (result.outcome) {
    case Outcome::started: return {};
    case Outcome::busy: return QStringLiteral("it may be in use");
    case Outcome::failed:
        // A failure without a description gets the same general text as a timeout.
        if (!result.description.isEmpty())
            return result.description;
        break;
    case Outcome::timedOut: break;
    }
    return QStringLiteral("it may be in use or blocked");
}

}

CameraSession::CameraSession(CaptureBackend& backend, Queue& main, Queue& camera)
    : backend_(backend), main_(main), camera_(camera)
{
}

void CameraSession::start(const CameraDevice& device)
{
    // The old capture's stop is queued ahead of the new start, so the backend closes one before it
    // opens the next.
    if (running_)
        stop();
    running_ = true;
    const uint64_t generation = ++generation_;
    const CameraChoice::Mode mode = CameraChoice::captureMode(device.formats);
    CaptureBackend::Request request{device.source, mode.format};
    // The handler is copied now, so a later setFrameHandler leaves this capture alone. Frames are
    // counted even without a handler, because the silence check needs the count.
    auto frames = [this, handler = frames_](const FramePtr& frame, double time) {
        frameCount_.fetch_add(1, std::memory_order_relaxed);
        if (handler)
            handler(frame, time);
    };
    camera_.async([this, generation, request, name = device.name, view = mode.view, builtIn = device.builtIn(),
                   frames = std::move(frames)] {
        // Errors hop to the main queue before the generation is compared, as it may be read only
        // there.
        auto onError = [this, generation](const QString& why) {
            main_.async([this, generation, why] { fail(generation, why); });
        };
        const CaptureBackend::Result result = backend_.start(request, frames, onError);
        const Outcome outcome{result.outcome == CaptureBackend::Result::Outcome::started, name, view,
                              failureText(result), builtIn};
        if (hooks_.configured)
            hooks_.configured(outcome);
        main_.async([this, generation, outcome] { finish(generation, outcome); });
    });
}

void CameraSession::stop()
{
    if (!running_)
        return;
    running_ = false;
    // Makes results and looks still under way stale: a start numbered 1 that reports after this
    // finds 2 and is dropped.
    ++generation_;
    camera_.async([this] {
        backend_.stop();
        if (hooks_.stopped)
            hooks_.stopped();
    });
}

void CameraSession::finish(uint64_t generation, const Outcome& outcome)
{
    if (generation != generation_ || !running_)
        return;
    // A failed start leaves nothing to stop: the backend closed what it opened.
    if (!outcome.started)
        running_ = false;
    if (hooks_.published)
        hooks_.published(outcome);
    if (!outcome.started) {
        retryLater();
        return;
    }
    started_ = outcome;
    // The count runs on across captures, so only its change from here on tells whether this one
    // delivers.
    lookedAtCount_ = frameCount_.load(std::memory_order_relaxed);
    quietLooks_ = 0;
    main_.after(silenceLookInterval, [this, generation] { lookForFrames(generation); });
}

void CameraSession::lookForFrames(uint64_t generation)
{
    if (generation != generation_ || !running_)
        return;
    const uint64_t count = frameCount_.load(std::memory_order_relaxed);
    // One new frame clears the tally. With the count stuck at 100, five looks in a row bring it to
    // 5 and the capture fails.
    quietLooks_ = count == lookedAtCount_ ? quietLooks_ + 1 : 0;
    lookedAtCount_ = count;
    // A camera that stalls, or a source that opens but never decodes, says
    // nothing: only the missing frames tell.
    if (quietLooks_ >= silentLooks) {
        fail(generation, QStringLiteral("it sends no picture"));
        return;
    }
    main_.after(silenceLookInterval, [this, generation] { lookForFrames(generation); });
}

void CameraSession::fail(uint64_t generation, const QString& why)
{
    if (generation != generation_ || !running_)
        return;
    // Must come before retryLater: it raises the generation, and a retry holding the older number
    // would be dropped.
    stop();
    Outcome failed = started_;
    failed.started = false;
    failed.failure = why.isEmpty() ? failureText({CaptureBackend::Result::Outcome::failed, {}}) : why;
    if (hooks_.published)
        hooks_.published(failed);
    retryLater();
}

void CameraSession::retryLater()
{
    // Dropped when the capture was started or stopped meanwhile: whoever did
    // that decided afresh.
    main_.after(retryDelay, [this, generation = generation_] {
        if (generation == generation_ && hooks_.retry)
            hooks_.retry();
    });
}
