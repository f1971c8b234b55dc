#include "watcher/camera/CameraSession.h"

#include "platform/Queue.h"
#include "watcher/camera/CameraChoice.h"

namespace {

QString failureText(const CaptureBackend::Result& result)
{
    using Outcome = CaptureBackend::Result::Outcome;
    switch (result.outcome) {
    case Outcome::started: return {};
    case Outcome::busy: return QStringLiteral("it may be in use");
    case Outcome::failed:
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
    if (running_)
        stop();
    running_ = true;
    const uint64_t generation = ++generation_;
    const CameraChoice::Mode mode = CameraChoice::captureMode(device.formats);
    CaptureBackend::Request request{device.source, mode.format};
    camera_.async([this, generation, request, name = device.name, view = mode.view, builtIn = device.builtIn(),
                   frames = frames_] {
        auto onError = [this, generation](const QString&) { main_.async([this, generation] { fail(generation); }); };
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
    if (!outcome.started)
        running_ = false;
    if (hooks_.published)
        hooks_.published(outcome);
}

void CameraSession::fail(uint64_t generation)
{
    if (generation != generation_ || !running_)
        return;
    stop();
    main_.after(retryDelay, [this] {
        if (hooks_.retry)
            hooks_.retry();
    });
}
