#pragma once

#include "activity/Activity.h"
#include "platform/timing/SerialQueue.h"
#include "platform/timing/SystemClock.h"
#include "platform/fake/camera/FakeCameraPermission.h"
#include "platform/fake/camera/FakeCameraSystem.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "platform/fake/desktop/FakePauseEvents.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
#include "watcher/Watcher.h"

#include "support/FakeWorld.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>

// The watcher on the real capture of a test source, with its three queues on
// threads of their own and fakes for the rest of the world. The scene
// analysis only counts the frames it is given (so nothing a fake records
// grows with them). The test's thread is the main queue: it runs the main
// queue and Qt's events while it waits.
struct LiveWatcherWorld : FakeWorld {
    explicit LiveWatcherWorld(const QString& source)
    {
        cameras.setDevices({GStreamerCameraSystem::testSourceDevice(source)});
        watcher.start();
    }
    ~LiveWatcherWorld()
    {
        // Nothing of the watcher's may still wait for the main queue.
        settle();
    }

    // Runs the main queue and Qt's events until `done`; false when it did not
    // come within a minute (a hang, not a slow machine).
    bool runUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            mainQueue.drain();
            QCoreApplication::processEvents();
            if (done())
                return true;
            if (timer.elapsed() > 60000)
                return false;
            QThread::msleep(1);
        }
    }
    bool runUntilStatus(WatchStatus::Case kind)
    {
        return runUntil([&] { return watcher.state().status().kind == kind; });
    }
    // Until `count` more frames were analysed.
    bool runForAnalyses(int count)
    {
        const int until = analyses + count;
        return runUntil([&] { return analyses >= until; });
    }
    // Waits until the queues finished what was asked of them so far.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            mainQueue.drain();
            camera.sync([] {});
            eyes.sync([] {});
            watch.sync([] {});
        }
        mainQueue.drain();
    }

    TempDir dir;
    SerialQueue camera{"test.camera"};
    SerialQueue watch{"test.watch", SerialQueue::Priority::lower};
    SerialQueue eyes{"test.eyes", SerialQueue::Priority::highest};
    FakeCameraSystem cameras;
    GStreamerCaptureBackend capture{SystemClock::shared()};
    FakeCameraPermission permission;
    FakePauseEvents pauseEvents;
    FakeDetectors detectors;
    Activity activity{dir.file("activity.json"), SystemClock::shared()};
    std::atomic<int> analyses = 0;
    Watcher watcher{{prefs, cover, activity, screens, cameras, capture, permission, pauseEvents,
                     SystemClock::shared(), {detectors, detectors, detectors, detectors, detectors},
                     {mainQueue, camera, watch, eyes}, dir.file("state/watch.log"), dir.file("data/you2.prints"),
                     {{}, {}, [this](WatchState&, const VideoFrame&, double) { ++analyses; }}}};
};
