/*
 * Drives CameraSession against a fake backend and two hand-run queues, so that threads and time
 * play no part of their own. A start or stop puts work on the camera queue; draining it calls the
 * backend and the first hooks, and the outcome then waits on the main queue until that is drained
 * too. Tests use the gap between the two drains to place a stop, a restart or an error at an exact
 * moment. Advancing the main queue's clock brings on the retry and the missing-picture check.
 */
#include "watcher/camera/CameraSession.h"

#include "platform/fake/camera/FakeCaptureBackend.h"
#include "platform/fake/timing/FakeQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = CaptureBackend::Result::Outcome;

// The small raw format comes first and the full HD one second, so a test can tell a real choice
// from taking the first entry.
CameraDevice webcam()
{
    return {"usb-cam", "Desk Camera", CameraDevice::Kind::external, "v4l2src device=/dev/video2",
            {{CameraFormat::Encoding::raw, "YUY2", 640, 480, 30, 1},
             {CameraFormat::Encoding::mjpeg, {}, 1920, 1080, 30, 1}}};
}

// The main queue and the camera queue run only when the test says so.
class CameraSessionTest : public testing::Test {
protected:
    CameraSessionTest()
    {
        // The hooks are given by position. The first two fire while the camera queue is drained,
        // the published outcome and the retry while the main queue runs. The retry hook only
        // counts here; it starts nothing, so a test that wants another capture must start it
        // itself.
        session.setHooks({
            [this](const CameraSession::Outcome& outcome) { configured.push_back(outcome); },
            [this] { ++stopped; },
            [this](const CameraSession::Outcome& outcome) { published.push_back(outcome); },
            [this] { ++retries; },
        });
    }

    void runBoth()
    {
        // Camera first: its work is what posts the outcome to the main queue. The other way round,
        // the outcome would still be waiting when the checks run.
        camera.drain();
        main.drain();
    }
    // From the failure on: one retry, 2 seconds later, and no other.
    void expectOneRetryTwoSecondsLater()
    {
        // Compared with the count so far, not with zero, so the check also holds after earlier
        // retries.
        const int before = retries;
        main.advance(1.9);
        EXPECT_EQ(retries, before);
        main.advance(0.1);
        EXPECT_EQ(retries, before + 1);
        main.advance(10);
        EXPECT_EQ(retries, before + 1);
    }

    FakeQueue main;
    FakeQueue camera;
    FakeCaptureBackend backend;
    // Declared after the queues and the backend, because members are built in this order and the
    // session is handed all three.
    CameraSession session{backend, main, camera};
    std::vector<CameraSession::Outcome> configured;
    std::vector<CameraSession::Outcome> published;
    int stopped = 0;
    int retries = 0;
};

TEST_F(CameraSessionTest, StartRunsOnTheCameraQueueAndPublishesOnTheMainQueue)
{
    session.start(webcam());
    // The session counts as running from the call itself, before the backend has been asked for
    // anything.
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(backend.requests().empty());

    camera.drain();
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].source, "v4l2src device=/dev/video2");
    ASSERT_TRUE(backend.requests()[0].format);
    EXPECT_EQ(backend.requests()[0].format->encoding, CameraFormat::Encoding::mjpeg);
    ASSERT_EQ(configured.size(), 1u);
    EXPECT_TRUE(published.empty());

    main.drain();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(published[0].started);
    EXPECT_EQ(published[0].name, "Desk Camera");
    EXPECT_EQ(published[0].view, QString::fromUtf8("1920×1080"));
    EXPECT_TRUE(session.running());
}

TEST_F(CameraSessionTest, ACameraWithoutAWideFormatStartsUnderAPresetWithoutAView)
{
    CameraDevice device = webcam();
    // A single 4:3 format leaves no wide candidate, so the preset rule picks it and the outcome
    // carries no size text.
    device.formats = {{CameraFormat::Encoding::raw, "YUY2", 1280, 960, 30, 1}};
    session.start(device);
    runBoth();
    ASSERT_TRUE(backend.requests()[0].format);
    EXPECT_EQ(backend.requests()[0].format->width, 1280);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(published[0].view.isEmpty());
}

struct FailureCase {
    std::string name;
    CaptureBackend::Result result;
    QString reason;
};

// Takes the parameter through WithParamInterface because the fixture is already a testing::Test;
// TestWithParam would bring in a second one.
class CameraSessionFailure : public CameraSessionTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CameraSessionFailure, PublishesTheReasonAndStopsRunning)
{
    // Set before the queues are drained, since the backend is asked only when the camera queue
    // runs.
    backend.willAnswer(GetParam().result);
    session.start(webcam());
    runBoth();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_FALSE(published[0].started);
    EXPECT_EQ(published[0].failure, GetParam().reason);
    EXPECT_FALSE(session.running());

    // A failed start leaves nothing to stop.
    session.stop();
    camera.drain();
    EXPECT_EQ(backend.stops(), 0);

    // It is tried again, as a capture that fails while running is.
    expectOneRetryTwoSecondsLater();
}

// A busy device gets a fixed reason in place of the backend's text. A plain failure passes its
// text on unchanged, and an empty text or a timeout falls back to the general reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraSessionFailure,
    testing::Values(FailureCase{"Busy", {Outcome::busy, "Device '/dev/video2' is busy"}, "it may be in use"},
                    FailureCase{"OpenFailed", {Outcome::failed, "Could not open device."}, "Could not open device."},
                    FailureCase{"FailedWithoutText", {Outcome::failed, {}}, "it may be in use or blocked"},
                    FailureCase{"NeverCameUp", {Outcome::timedOut, {}}, "it may be in use or blocked"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(CameraSessionTest, StopDuringAStartDropsTheStartsResult)
{
    session.start(webcam());
    // The start is still queued here, so the stop cannot take it back; it can only queue behind it
    // and make its outcome stale.
    session.stop();
    EXPECT_FALSE(session.running());

    camera.drain();
    // The camera queue ran the start and then the stop, in that order.
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.stops(), 1);
    EXPECT_FALSE(backend.running());
    EXPECT_EQ(configured.size(), 1u);
    EXPECT_EQ(stopped, 1);

    // The start did succeed in the backend, so this drain is where its outcome has to be dropped.
    main.drain();
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(session.running());
}

TEST_F(CameraSessionTest, OnlyTheNewestOfTwoStartsIsPublished)
{
    CameraDevice second = webcam();
    // The name is the one difference between the two devices, and it tells whose outcome was
    // published.
    second.name = "Second Camera";
    session.start(webcam());
    session.stop();
    session.start(second);
    runBoth();
    EXPECT_EQ(backend.requests().size(), 2u);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].name, "Second Camera");
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(backend.running());
}

TEST_F(CameraSessionTest, StartingWhileRunningStopsFirst)
{
    session.start(webcam());
    runBoth();
    session.start(webcam());
    runBoth();
    // One stop for two starts: the second start ended the first capture itself. Both outcomes are
    // published because the first was delivered before the restart.
    EXPECT_EQ(backend.stops(), 1);
    EXPECT_EQ(backend.requests().size(), 2u);
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(CameraSessionTest, StopWhenNotRunningDoesNothing)
{
    session.stop();
    camera.drain();
    EXPECT_EQ(backend.stops(), 0);
    EXPECT_EQ(stopped, 0);
}

TEST_F(CameraSessionTest, ACaptureErrorStopsTheCameraAndRetriesTwoSecondsLater)
{
    session.start(webcam());
    runBoth();

    backend.sendError("Could not read from resource.");
    EXPECT_TRUE(session.running());  // only once the main queue hears of it
    // The main queue handles the error and marks the session stopped, but the backend goes on
    // until the camera queue runs the stop.
    main.drain();
    EXPECT_FALSE(session.running());
    camera.drain();
    EXPECT_FALSE(backend.running());
    EXPECT_EQ(stopped, 1);

    expectOneRetryTwoSecondsLater();
}

TEST_F(CameraSessionTest, ACaptureErrorIsPublishedWithItsReason)
{
    session.start(webcam());
    runBoth();
    backend.sendError("Could not read from resource.");
    main.drain();
    // Entry 0 is the successful start, entry 1 the error.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_FALSE(published[1].started);
    EXPECT_EQ(published[1].name, "Desk Camera");
    EXPECT_EQ(published[1].failure, "Could not read from resource.");
}

// Frames a second apart for `seconds`, the main queue's time moving along.
void sendFramesFor(FakeCaptureBackend& backend, FakeQueue& main, double seconds)
{
    // Zero seconds sends nothing. Thirty sends 30 frames, and the clock ends one second after the
    // last of them.
    for (double t = 0; t < seconds; t += 1) {
        backend.sendFrame(VideoFrame::filled(64, 36, 20), main.now());
        main.advance(1);
    }
}

TEST_F(CameraSessionTest, ACaptureThatSendsNoFrameForFiveSecondsFailsAndIsRetried)
{
    struct Case {
        std::string name;
        double framesFor;  // before the frames stop
    };
    for (const Case& c : {Case{"never sends", 0}, Case{"stalls", 30}}) {
        SCOPED_TRACE(c.name);
        session.start(webcam());
        runBoth();
        // Removes the start's own outcome, so that entry 0 below is the failure. Stops and retries
        // are compared with earlier counts because both cases share one session.
        published.clear();
        const int stopsBefore = backend.stops();
        const int retriesBefore = retries;

        sendFramesFor(backend, main, c.framesFor);
        EXPECT_TRUE(session.running());
        main.advance(4);
        EXPECT_TRUE(session.running()) << "four quiet seconds";
        EXPECT_TRUE(published.empty());

        main.advance(1);
        EXPECT_FALSE(session.running());
        ASSERT_EQ(published.size(), 1u);
        EXPECT_FALSE(published[0].started);
        EXPECT_EQ(published[0].failure, "it sends no picture");
        camera.drain();
        EXPECT_EQ(backend.stops(), stopsBefore + 1);
        EXPECT_FALSE(backend.running());

        main.advance(2);
        EXPECT_EQ(retries, retriesBefore + 1);
    }
}

TEST_F(CameraSessionTest, ARetryIsDroppedWhenTheCameraWasStartedOrStoppedMeanwhile)
{
    for (bool startAgain : {true, false}) {
        SCOPED_TRACE(startAgain ? "started again" : "stopped");
        backend.willAnswer({Outcome::failed, "Could not open device."});
        // This failed start leaves a retry due in two seconds. Draining does not move the clock,
        // so it is still pending when the next start comes.
        session.start(webcam());
        runBoth();
        ASSERT_FALSE(session.running());
        session.start(webcam());
        if (!startAgain)
            session.stop();
        runBoth();
        const int before = retries;
        main.advance(2);
        EXPECT_EQ(retries, before);
        // Leaves the session idle for the next pass; after the stopped case this does nothing.
        session.stop();
        camera.drain();
    }
}

TEST_F(CameraSessionTest, AnErrorOfAnEarlierCaptureIsIgnored)
{
    session.start(webcam());
    runBoth();

    backend.sendError("Could not read from resource.");
    // The user restarts before the main queue heard of the error.
    session.stop();
    session.start(webcam());
    // The old error is ahead of the new start's outcome on the main queue. It has to be recognised
    // as belonging to the first capture, or it would end the second one.
    runBoth();

    EXPECT_TRUE(session.running());
    EXPECT_TRUE(backend.running());
    // One outcome for each start and none for the error.
    EXPECT_EQ(published.size(), 2u);
    // Past the two seconds after which the old error would have retried, yet before the seventh
    // second, when a failure for missing pictures would bring a retry of its own.
    main.advance(5);
    EXPECT_EQ(retries, 0);
}

TEST_F(CameraSessionTest, FramesReachTheHandlerWhileRunning)
{
    std::vector<double> times;
    session.setFrameHandler([&](const FramePtr& frame, double time) {
        EXPECT_EQ(frame->width(), 64);
        times.push_back(time);
    });
    session.start(webcam());
    runBoth();
    backend.sendFrame(VideoFrame::filled(64, 36, 20), 12.5);
    session.stop();
    // The stop reaches the backend only here; without this drain the second frame would come from
    // a capture still running.
    camera.drain();
    backend.sendFrame(VideoFrame::filled(64, 36, 20), 13.0);
    // The main queue is not drained after the frame at 12.5, so frames reach the handler without
    // waiting for it.
    EXPECT_EQ(times, std::vector<double>{12.5});
}

}
