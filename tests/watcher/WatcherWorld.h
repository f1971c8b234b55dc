#pragma once

#include "activity/Activity.h"
#include "platform/fake/camera/FakeCameraPermission.h"
#include "platform/fake/camera/FakeCameraSystem.h"
#include "platform/fake/camera/FakeCaptureBackend.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "platform/fake/desktop/FakePauseEvents.h"
#include "support/FakeWorld.h"
#include "support/TempDir.h"
#include "watcher/Watcher.h"

#include <memory>

namespace cameras {

inline CameraDevice laptop()
{
    return {"platform-builtin", "Laptop Camera", CameraDevice::Kind::builtIn, "v4l2src device=/dev/video0",
            {{CameraFormat::Encoding::mjpeg, {}, 1920, 1080, 30, 1}}};
}

inline CameraDevice webcam()
{
    return {"usb-desk", "Desk Camera", CameraDevice::Kind::external, "v4l2src device=/dev/video2",
            {{CameraFormat::Encoding::raw, "YUY2", 1280, 720, 30, 1}}};
}

inline CameraDevice testSource()
{
    return {"test-source", "Test source", CameraDevice::Kind::testSource, "videotestsrc", {}};
}

} // namespace cameras

// The watcher in a world of fakes: the settings, screens, clock and cover of
// FakeWorld, fake cameras with a scripted capture, a camera permission and
// pause events the test sets, an activity store in a temporary folder, and
// the watcher's own three queues as queues that run only when told. The
// detector steps call the test's functions when it sets them before the
// watcher is built; otherwise the watcher works with the fake detectors.
struct WatcherWorld : FakeWorld {
    explicit WatcherWorld(std::vector<ScreenInfo> screenList = {FakeScreens::make(1, {0, 0, 1440, 900},
                                                                                  QSizeF(300, 190), true)},
                          const QJsonObject& stored = {})
        : FakeWorld(std::move(screenList), stored)
    {
        cameraSystem.setDevices({cameras::laptop()});
    }

    ~WatcherWorld() { watcher.reset(); }

    // Builds the watcher; start() as the launch does.
    Watcher& build()
    {
        Watcher::Steps steps;
        if (quickEyes)
            steps.quickEyes = [this](const VideoFrame& frame, const QRectF& box, const EyeShare& share, double now) {
                return quickEyes(frame, box, share, now);
            };
        if (quickHands)
            steps.quickHands = [this](const VideoFrame& frame, const EyeShare& share, double now) {
                return quickHands(frame, share, now);
            };
        if (find)
            steps.find = [this](WatchState& state, const VideoFrame& frame, double now) { find(state, frame, now); };
        watcher = std::make_unique<Watcher>(Watcher::Services{
            prefs, cover, activity, screens, cameraSystem, capture, permission, pauseEvents, clock,
            {detectors, detectors, detectors, detectors, printer ? *printer : detectors},
            {mainQueue, cameraQueue, watchQueue, eyesQueue}, dir.file("state/peeklid/watch.log"),
            dir.file("data/peeklid/you2.prints"), steps});
        return *watcher;
    }
    Watcher& start()
    {
        build().start();
        settle();
        return *watcher;
    }

    // Runs every queue until none has work left.
    void settle()
    {
        while (cameraQueue.drain() + watchQueue.drain() + eyesQueue.drain() + mainQueue.drain() > 0) {
        }
    }

    const WatchStatus& status() const { return watcher->state().status(); }

    FakeQueue cameraQueue;
    FakeQueue watchQueue;
    FakeQueue eyesQueue;
    FakeCameraSystem cameraSystem;
    FakeCaptureBackend capture;
    FakeCameraPermission permission;
    FakePauseEvents pauseEvents;
    TempDir dir;
    FakeDetectors detectors;
    // Prints faces in place of `detectors` when set before build().
    FacePrinter* printer = nullptr;
    Activity activity{dir.file("activity.json"), clock};

    decltype(Watcher::Steps::quickEyes) quickEyes;
    decltype(Watcher::Steps::quickHands) quickHands;
    decltype(SceneAnalysis::Hooks::find) find;
    std::unique_ptr<Watcher> watcher;
};
