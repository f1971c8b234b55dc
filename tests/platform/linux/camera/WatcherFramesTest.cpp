// The whole watcher on the real pipeline: the test source and a short clip,
// picked, started on the camera queue, and their frames through the frame
// entry on the ".eyes" queue to the scene analysis on the ".watch" queue.
#include <gst/gst.h>

#include "activity/Activity.h"
#include "platform/SerialQueue.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakeCameraPermission.h"
#include "platform/fake/FakeDetectors.h"
#include "platform/fake/FakePauseEvents.h"
#include "platform/linux/camera/GStreamer.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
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

struct Analysed {
    int width;
    double lumaMean;
    double time;
    bool onWatchQueue;
};

// Writes a short clip: six frames of one grey at 20 a second, MJPEG in
// Matroska, encoded full range as cameras send it.
void writeClip(const QString& path, const char* pattern)
{
    ASSERT_TRUE(GStreamer::init());
    GError* error = nullptr;
    const QString description =
        QString("videotestsrc num-buffers=6 pattern=%1 ! video/x-raw,format=BGRx,width=320,height=180,framerate=20/1 ! "
                "videoconvert ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! jpegenc ! matroskamux ! "
                "filesink location=\"%2\"")
            .arg(pattern, path);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    ASSERT_FALSE(error) << error->message;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_TRUE(end);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

struct SourceCase {
    std::string name;
    QString source;  // "%1": the clip's path
    double luma;
    int width;
};

TEST(WatcherFrames, TestSourceAndClipReachTheAnalysisFullRangeWithMonotonicTimes)
{
    TempDir dir;
    writeClip(dir.file("white.mkv"), "white");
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

        std::mutex mutex;
        std::vector<Analysed> analysed;
        Watcher::Steps steps;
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
            const double before = SystemClock::shared().monotonic();
            watcher.start();
            QElapsedTimer timer;
            timer.start();
            while (count() < 8 && timer.elapsed() < 20000) {
                world.mainQueue.drain();
                QThread::msleep(5);
            }
            world.mainQueue.drain();
            EXPECT_EQ(watcher.state().status(), WatchStatus::watching("Test source"));
            world.prefs.setWatchOn(false);
            world.mainQueue.drain();
            EXPECT_EQ(watcher.state().status(), WatchStatus::off());
            camera.sync([] {});
            const size_t afterStop = count();
            QThread::msleep(100);
            EXPECT_EQ(count(), afterStop) << "frames analysed after the camera stopped";

            std::lock_guard lock(mutex);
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
