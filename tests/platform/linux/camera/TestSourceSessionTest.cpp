// The camera layer as the watcher drives it, on the test source: listing,
// choice, the session on its queues and the real pipeline.
#include "platform/timing/SerialQueue.h"
#include "platform/timing/SystemClock.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
#include "watcher/camera/CameraChoice.h"
#include "watcher/camera/CameraSession.h"

#include "platform/linux/camera/TestClip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Gives each test a session on the real backend, with a main and a camera queue on which its work
// runs. Tests call the session from the main queue and get its answers through hooks, which they
// turn into promises or guarded lists to wait on.
class TestSourceSession : public testing::Test {
protected:
    // Lists the cameras with `source` as the test source and lets the usual choice pick one. The
    // device is returned by value, as the camera system ends with this call.
    std::optional<CameraDevice> pick(const QString& source)
    {
        GStreamerCameraSystem cameras(main, source);
        return CameraChoice::pickCamera(cameras.devices(), QString());
    }

    // The queues end first: a delayed job of the session's (a retry, a look
    // for frames) must not outlive it.
    ~TestSourceSession() override
    {
        // Left to themselves, members are destroyed in reverse order, which would end the session
        // before the queues.
        mainQueue.reset();
        cameraQueue.reset();
    }

    std::unique_ptr<SerialQueue> mainQueue = std::make_unique<SerialQueue>("test.main");
    std::unique_ptr<SerialQueue> cameraQueue = std::make_unique<SerialQueue>("test.camera");
    // Must stay below the two pointers: members are set up in the order they are declared.
    SerialQueue& main = *mainQueue;
    SerialQueue& camera = *cameraQueue;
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
        // Equality makes this true for one frame only; setting a promise twice would throw.
        if (frame->width() == 640 && ++frames == 10)
            framesIn.set_value();
    });
    // Returns once start() was called, not once the camera runs, so the outcome and the frames are
    // waited for below.
    main.sync([&] { session.start(*device); });

    auto outcome = published.get_future();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready);
    const CameraSession::Outcome started = outcome.get();
    EXPECT_TRUE(started.started) << started.failure.toStdString();
    EXPECT_EQ(started.name, "Test source");
    EXPECT_TRUE(started.view.isEmpty());
    EXPECT_EQ(framesIn.get_future().wait_for(20s), std::future_status::ready);

    main.sync([&] { session.stop(); });
    // An empty job waits for the camera queue to finish what it was given before. The promises and
    // counters the hooks use are locals and go away before the fixture does.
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
                          // Noted inside the hook, because the session must already have stopped
                          // when it asks for a retry. The hook does not start it again, so the
                          // source is not played a second time.
                          stoppedBeforeRetry = !session.running();
                          retried.set_value();
                      }});
    main.sync([&] { session.start(*device); });
    EXPECT_EQ(retried.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(stoppedBeforeRetry);
    camera.sync([] {});
}

TEST_F(TestSourceSession, AFileThatAppearsAfterAFailedStartIsWatchedOnceARetryFindsIt)
{
    TempDir dir;
    const QString clip = dir.file("late.mkv");
    const auto device = pick(QString("filesrc location=\"%1\" ! decodebin").arg(clip));
    ASSERT_TRUE(device);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CameraSession::Outcome> outcomes;
    session.setHooks({{},
                      {},
                      [&](const CameraSession::Outcome& outcome) {
                          std::lock_guard lock(mutex);
                          outcomes.push_back(outcome);
                          // Each retry starts the same device again, so failed starts follow one
                          // another, each adding its outcome, until the file is there.
                          changed.notify_all();
                      },
                      [&] { session.start(*device); }});
    // `done` runs with the mutex held and so may read the list freely. The minute leaves room for
    // several retries.
    auto waitFor = [&](auto done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return done(outcomes); });
    };
    main.sync([&] { session.start(*device); });
    // The clip is written only after the first outcome is in, so the first try is sure to find no
    // file.
    ASSERT_TRUE(waitFor([](const auto& seen) { return !seen.empty(); }));
    // Written beside it and then moved in whole, so no try finds half a clip.
    ASSERT_NO_FATAL_FAILURE(writeClip(clip + ".part", "white"));
    ASSERT_EQ(std::rename(QFile::encodeName(clip + ".part").constData(), QFile::encodeName(clip).constData()), 0);
    // The list is not empty any more, so back() is valid; it is the latest try.
    ASSERT_TRUE(waitFor([](const auto& seen) { return seen.back().started; }));

    main.sync([&] { session.stop(); });
    camera.sync([] {});
    std::lock_guard lock(mutex);
    // The first entry is the try made before the clip existed, and it must keep its reason.
    EXPECT_FALSE(outcomes.front().started);
    EXPECT_FALSE(outcomes.front().failure.isEmpty());
}

}
