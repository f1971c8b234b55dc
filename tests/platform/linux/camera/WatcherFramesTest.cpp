// The whole watcher on the real pipeline: the test source and a short clip,
// picked, started on the camera queue, and their frames through the frame
// entry on the ".eyes" queue to the scene analysis on the ".watch" queue.
#include <gst/gst.h>

#include "activity/Activity.h"
#include "platform/timing/SerialQueue.h"
#include "platform/timing/SystemClock.h"
#include "platform/fake/camera/FakeCameraPermission.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "platform/fake/desktop/FakePauseEvents.h"
#include "platform/linux/camera/GStreamer.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
#include "platform/linux/camera/TestClip.h"
#include "watcher/Watcher.h"

#include "support/FakeWorld.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <mutex>
#include <string>
#include <vector>

namespace {

// One call of the find step. Everything is captured at the moment of the call, because the queue
// it ran on can't be asked for afterwards.
struct Analysed {
    int width;
    double lumaMean;
    double time;
    bool onWatchQueue;
};

// An input pipeline with the mean luma and width its frames must show when they reach the
// analysis.
struct SourceCase {
    std::string name;
    QString source;  // "%1": the clip's path
    double luma;
    int width;
};

TEST(WatcherFrames, TestSourceAndClipReachTheAnalysisFullRangeWithMonotonicTimes)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeClip(dir.file("white.mkv"), "white"));
    // Black and white sit at the two ends of the scale, so the expected means are 0 and 255.
    // Video-range luma passed on unscaled would give about 16 and 235 instead and miss the
    // tolerance of 1.
    const std::vector<SourceCase> cases = {
        {"test source", "videotestsrc pattern=black is-live=true ! video/x-raw,width=320,height=180", 0, 320},
        {"clip", QString("filesrc location=\"%1\" ! decodebin").arg(dir.file("white.mkv")), 255, 320},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        SerialQueue camera("test.camera");
        SerialQueue watch("test.watch", SerialQueue::Priority::lower);
        SerialQueue eyes("test.eyes", SerialQueue::Priority::highest);
        GStreamerCameraSystem cameras(world.mainQueue, c.source);
        GStreamerCaptureBackend capture(SystemClock::shared());
        FakeCameraPermission permission(CameraPermission::Status::noCamera);
        FakePauseEvents pauseEvents;
        FakeDetectors printer;
        Activity activity(dir.file("activity.json"), SystemClock::shared());

        // Guards `analysed`: the find step appends on the watch queue while the test thread counts
        // and later reads.
        std::mutex mutex;
        std::vector<Analysed> analysed;
        Watcher::Steps steps;
        // Stands in for the find step and sums the luma pixel by pixel through `lumaAt`. The lock
        // is taken only after the sum, so the polling test thread isn't held up by it.
        steps.find = [&](WatchState&, const VideoFrame& frame, double now) {
            double luma = 0;
            for (int row = 0; row < frame.height(); ++row)
                for (int column = 0; column < frame.width(); ++column)
                    luma += frame.lumaAt(column, row);
            std::lock_guard lock(mutex);
            analysed.push_back({frame.width(), luma / (frame.width() * frame.height()), now, watch.isCurrent()});
        };
        auto count = [&] {
            std::lock_guard lock(mutex);
            return analysed.size();
        };
        {
            Watcher watcher({world.prefs, world.cover, activity, world.screens, cameras, capture, permission,
                             pauseEvents, SystemClock::shared(),
                             {printer, printer, printer, printer, printer}, {world.mainQueue, camera, watch, eyes},
                             dir.file("watch.log"), {}, steps});
            world.prefs.setWatchOn(true);
            // Taken from the same clock the watcher gets, and before the start, so it is a lower
            // bound for the time of each frame.
            const double before = SystemClock::shared().monotonic();
            watcher.start();
            QElapsedTimer timer;
            timer.start();
            // Ends after eight analyses or 20 seconds, whichever comes first. No event loop runs
            // here, so the main queue has to be drained by hand for the work posted to it to
            // happen.
            while (count() < 8 && timer.elapsed() < 20000) {
                world.mainQueue.drain();
                QThread::msleep(5);
            }
            world.mainQueue.drain();
            EXPECT_EQ(watcher.state().status(), WatchStatus::watching("Test source"));
            world.prefs.setWatchOn(false);
            world.mainQueue.drain();
            EXPECT_EQ(watcher.state().status(), WatchStatus::off());
            // The queue is serial, so this empty block returns only after the work queued before
            // it is done. Counting earlier could take a frame that was still on its way for one
            // analysed after the stop.
            camera.sync([] {});
            const size_t afterStop = count();
            QThread::msleep(100);
            EXPECT_EQ(count(), afterStop) << "frames analysed after the camera stopped";

            // Declared after the watcher, so the lock is released before the watcher is destroyed,
            // and a step waiting for the mutex can't block that.
            std::lock_guard lock(mutex);
            // The wait above may have run out of time; stopping here keeps the loop from passing
            // on too few frames.
            ASSERT_GE(analysed.size(), 8u);
            for (size_t i = 0; i < analysed.size(); ++i) {
                EXPECT_EQ(analysed[i].width, c.width);
                EXPECT_NEAR(analysed[i].lumaMean, c.luma, 1.0);
                EXPECT_TRUE(analysed[i].onWatchQueue);
                EXPECT_GE(analysed[i].time, before);
                if (i > 0) {
                    // Single flight, never sooner than the shortest interval.
                    EXPECT_GE(analysed[i].time - analysed[i - 1].time, 0.025);
                }
            }
        }
    }
}

} // namespace
