// The camera layer as the watcher drives it, on the test source: listing,
// choice, the session on its queues and the real pipeline.
#include "platform/SerialQueue.h"
#include "platform/SystemClock.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
#include "watcher/camera/CameraChoice.h"
#include "watcher/camera/CameraSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

class TestSourceSession : public testing::Test {
protected:
    std::optional<CameraDevice> pick(const QString& source)
    {
        GStreamerCameraSystem cameras(main, source);
        return CameraChoice::pickCamera(cameras.devices(), QString());
    }

    SerialQueue main{"test.main"};
    SerialQueue camera{"test.camera"};
    GStreamerCaptureBackend backend{SystemClock::shared()};
    CameraSession session{backend, main, camera};
};

TEST_F(TestSourceSession, TheTestSourceIsPickedStartsAndSendsFrames)
{
    const auto device = pick("videotestsrc pattern=ball ! video/x-raw,width=640,height=360");
    ASSERT_TRUE(device);

    std::promise<CameraSession::Outcome> published;
    std::promise<void> framesIn;
    std::atomic<int> frames = 0;
    session.setHooks({{}, {}, [&](const CameraSession::Outcome& outcome) { published.set_value(outcome); }, {}});
    session.setFrameHandler([&](const FramePtr& frame, double) {
        if (frame->width() == 640 && ++frames == 10)
            framesIn.set_value();
    });
    main.sync([&] { session.start(*device); });

    auto outcome = published.get_future();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready);
    const CameraSession::Outcome started = outcome.get();
    EXPECT_TRUE(started.started) << started.failure.toStdString();
    EXPECT_EQ(started.name, "Test source");
    EXPECT_TRUE(started.view.isEmpty());
    EXPECT_EQ(framesIn.get_future().wait_for(20s), std::future_status::ready);

    main.sync([&] { session.stop(); });
    camera.sync([] {});
}

TEST_F(TestSourceSession, ASourceThatFailsWhileRunningIsRetried)
{
    // A few frames, then the source ends for good.
    const auto device = pick("videotestsrc num-buffers=5 ! video/x-raw,width=160,height=120");
    ASSERT_TRUE(device);

    std::promise<void> retried;
    std::atomic<bool> stoppedBeforeRetry = false;
    session.setHooks({{}, {}, {}, [&] {
                          stoppedBeforeRetry = !session.running();
                          retried.set_value();
                      }});
    main.sync([&] { session.start(*device); });
    EXPECT_EQ(retried.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(stoppedBeforeRetry);
    camera.sync([] {});
}

}
