/*
 * Runs the real GStreamer capture on generated pictures and on a clip file, and checks the frames,
 * their times and how starts and ends are reported. The frame handler reduces each picture to its
 * size, mean values and time and stores them under a mutex, where the test's thread waits for a
 * given count. Errors after a start go to a separate log, while a start that fails tells its
 * reason in its result. The waits give up after a limit, so the tests check how much came before
 * they look at single entries.
 */
#include <gst/gst.h>

#include "platform/timing/SystemClock.h"
#include "platform/linux/camera/GStreamer.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"

#include "platform/linux/camera/CaptureErrors.h"
#include "platform/linux/camera/TestClip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Outcome = CaptureBackend::Result::Outcome;
using namespace std::chrono_literals;

// What the tests need of each frame; frames themselves go back to the pool.
struct Seen {
    int width;
    int height;
    double lumaMean;
    // The mean over the bytes of both colour components together; 128 is no colour.
    double chromaMean;
    double time;
};

class FrameLog {
public:
    CaptureBackend::FrameHandler handler()
    {
        // Rows are stepped by the frame's own bytes per row, which may be more than its width.
        return [this](const FramePtr& frame, double time) {
            double luma = 0, chroma = 0;
            for (int row = 0; row < frame->height(); ++row)
                for (int column = 0; column < frame->width(); ++column)
                    luma += frame->luma()[row * frame->lumaBytesPerRow() + column];
            // Chroma has half the rows, rounded up: 240 rows of luma go with 120 of chroma. A row
            // holds pairs of bytes for every two pixels, so an even width of 320 gives 320 bytes.
            const int chromaRows = (frame->height() + 1) / 2;
            for (int row = 0; row < chromaRows; ++row)
                for (int i = 0; i < frame->width(); ++i)
                    chroma += frame->chroma()[row * frame->chromaBytesPerRow() + i];
            // The sums are done before the lock is taken, so a waiting test is held up only for
            // the append.
            std::lock_guard lock(mutex_);
            seen_.push_back({frame->width(), frame->height(), luma / (frame->width() * frame->height()),
                             chroma / (frame->width() * chromaRows), time});
            changed_.notify_all();
        };
    }
    // The first `count` frames, or what came within the time.
    std::vector<Seen> waitFor(size_t count, std::chrono::seconds limit = 20s)
    {
        std::unique_lock lock(mutex_);
        // The condition is checked before any waiting, so a limit of zero returns at once with
        // what is there. After a timeout the result is shorter than `count`.
        changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
        return seen_;
    }
    size_t count()
    {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

class GStreamerCapture : public testing::Test {
protected:
    CaptureBackend::Result start(const QString& source, std::optional<CameraFormat> format = std::nullopt)
    {
        return backend.start({source, format}, frames.handler(), errors.handler());
    }

    // Ten seconds for a start, enough for a slow machine; the timeout test makes a quicker backend
    // of its own.
    GStreamerCaptureBackend backend{SystemClock::shared(), 10.0};
    FrameLog frames;
    ErrorLog errors;
};

TEST_F(GStreamerCapture, TestPatternFramesArriveFullRangeWithMonotonicTimes)
{
    struct Case {
        const char* pattern;
        double luma;
    };
    // The test source draws video range: black at 16, white at 235.
    for (const Case c : {Case{"black", 0}, Case{"white", 255}}) {
        // A log for each pattern, so that black frames do not count towards the white case.
        FrameLog log;
        // Read before the start and again after the stop, on the clock the backend was given: each
        // frame's time must lie between the two.
        const double before = SystemClock::shared().monotonic();
        const auto result =
            backend.start({QString("videotestsrc pattern=%1 ! video/x-raw,width=320,height=240").arg(c.pattern), {}},
                          log.handler(), errors.handler());
        ASSERT_EQ(result.outcome, Outcome::started) << result.description.toStdString();
        const auto seen = log.waitFor(5);
        backend.stop();
        const double after = SystemClock::shared().monotonic();

        ASSERT_GE(seen.size(), 5u) << c.pattern;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].width, 320);
            EXPECT_EQ(seen[i].height, 240);
            // Widening to full range takes 16 to (16 - 16) * 255 / 219 = 0 and 235 to 219 * 255 /
            // 219 = 255. Frames left in video range would give means of 16 and 235 and fail.
            EXPECT_NEAR(seen[i].lumaMean, c.luma, 0.5) << c.pattern;
            EXPECT_NEAR(seen[i].chromaMean, 128, 0.5) << c.pattern;
            EXPECT_GE(seen[i].time, before);
            EXPECT_LE(seen[i].time, after);
            if (i > 0) {
                EXPECT_GT(seen[i].time, seen[i - 1].time);
            }
        }
    }
}

TEST_F(GStreamerCapture, TheChosenFormatIsAskedOfTheSourceRawOrMjpeg)
{
    struct Case {
        const char* source;
        CameraFormat format;
    };
    // Neither source names a size, and the test source's default is 320×240, so 640×360 and
    // 480×270 can only come from the format. The MJPEG case leaves the pixel format empty, as the
    // frames are compressed.
    for (const Case& c : {Case{"videotestsrc", {CameraFormat::Encoding::raw, "YUY2", 640, 360, 30, 1}},
                          Case{"videotestsrc ! jpegenc", {CameraFormat::Encoding::mjpeg, {}, 480, 270, 25, 1}}}) {
        FrameLog log;
        const auto result = backend.start({c.source, c.format}, log.handler(), errors.handler());
        ASSERT_EQ(result.outcome, Outcome::started) << c.source << ": " << result.description.toStdString();
        const auto seen = log.waitFor(2);
        backend.stop();
        ASSERT_GE(seen.size(), 2u) << c.source;
        EXPECT_EQ(seen[0].width, c.format.width) << c.source;
        EXPECT_EQ(seen[0].height, c.format.height) << c.source;
    }
}

TEST_F(GStreamerCapture, AFilePlaysAtItsOwnRateAndLoops)
{
    TempDir dir;
    const QString clip = dir.file("clip.mkv");
    // Six black frames at 20 a second, encoded full range as cameras send MJPEG.
    ASSERT_NO_FATAL_FAILURE(writeClip(clip, "black"));

    const auto result = start(QString("filesrc location=\"%1\" ! decodebin").arg(clip));
    ASSERT_EQ(result.outcome, Outcome::started) << result.description.toStdString();
    // The clip has six frames, so fifteen take two whole passes and three frames of a third.
    const auto seen = frames.waitFor(15);
    backend.stop();

    ASSERT_GE(seen.size(), 15u);
    // Fourteen frame intervals at 20 a second: 0.7 s. A file read as fast as
    // it decodes would take a few milliseconds.
    EXPECT_GT(seen[14].time - seen[0].time, 0.5);
    for (const Seen& frame : seen) {
        EXPECT_EQ(frame.width, 320);
        // Black left at 16 by a wrong range would exceed 14; the room below it is for what JPEG
        // loses.
        EXPECT_LT(frame.lumaMean, 14);
    }
    // Starting the file over is not an error, so nothing may have been reported.
    EXPECT_TRUE(errors.waitForOne(0s).empty());
}

TEST_F(GStreamerCapture, NothingArrivesAfterStopAndItStartsAgain)
{
    ASSERT_EQ(start("videotestsrc ! video/x-raw,width=160,height=120").outcome, Outcome::started);
    ASSERT_GE(frames.waitFor(2).size(), 2u);
    backend.stop();
    // Counted once stop() has returned: a frame that comes during the stop is allowed, one after
    // it is not.
    const size_t stopped = frames.count();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(frames.count(), stopped);

    ASSERT_EQ(start("videotestsrc ! video/x-raw,width=160,height=120").outcome, Outcome::started);
    // The log still holds the frames of the first run, so two more than `stopped` must come from
    // the second.
    EXPECT_GE(frames.waitFor(stopped + 2).size(), stopped + 2);
}

TEST_F(GStreamerCapture, StartsAndStopsInQuickSuccessionEndCleanly)
{
    // Short clips end, start over and end for good while the capture is
    // stopped and started: a start may see its source end, but none hangs.
    for (int round = 0; round < 8; ++round) {
        // The rounds ask for 1, 2, 3, 1, 2, 3, 1 and 2 frames. At 240 a second even three last
        // only 12.5 ms, so the end falls close to the start and the stop.
        const QString source = QString("videotestsrc num-buffers=%1 ! video/x-raw,width=160,height=120,framerate=240/1")
                                   .arg(1 + round % 3);
        const auto result = start(source);
        // Started and failed are both fine here; a timeout would mean that the start missed the
        // end of its source.
        EXPECT_NE(result.outcome, Outcome::timedOut) << round;
        backend.stop();
    }
}

TEST_F(GStreamerCapture, SourcesThatCannotOpenFailWithTheirReason)
{
    // An unknown element cannot be made into a pipeline at all, while the missing file below has a
    // valid pipeline that fails on opening. Both must come back as a failed start.
    const auto unknown = start("nosuchsource");
    EXPECT_EQ(unknown.outcome, Outcome::failed);
    EXPECT_TRUE(unknown.description.contains("nosuchsource")) << unknown.description.toStdString();

    const auto missing = start("filesrc location=/nonexistent/clip.mkv ! decodebin");
    EXPECT_EQ(missing.outcome, Outcome::failed);
    EXPECT_FALSE(missing.description.isEmpty());

    EXPECT_EQ(frames.count(), 0u);
    // The result has already told of the failure, so the error handler must stay silent.
    EXPECT_TRUE(errors.waitForOne(0s).empty());
}

TEST_F(GStreamerCapture, ASourceThatSendsNothingTimesOut)
{
    // The source runs but identity drops each of its buffers, so the start can only wait. Half a
    // second keeps that wait short.
    GStreamerCaptureBackend quick(SystemClock::shared(), 0.5);
    const auto result = quick.start({"videotestsrc is-live=true ! identity drop-probability=1.0", {}},
                                    frames.handler(), errors.handler());
    EXPECT_EQ(result.outcome, Outcome::timedOut);
    EXPECT_EQ(frames.count(), 0u);
}

TEST_F(GStreamerCapture, ASourceThatStopsSendingIsReportedOnce)
{
    // Three frames, then the end; starting over gives nothing more. On a busy
    // machine the end may come before the start is through: then the start
    // fails for it instead. Either way the end is told exactly once.
    const auto result = start("videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120");
    if (result.outcome == Outcome::started) {
        EXPECT_EQ(errors.waitForOne().size(), 1u);
    } else {
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_EQ(result.description, QStringLiteral("The picture source ended"));
    }
    // Time for a wrong second report to come in; the wait above returns as soon as it has the
    // first.
    std::this_thread::sleep_for(100ms);
    backend.stop();
    // After a failed start the log must be empty, since the result told of the end.
    EXPECT_EQ(errors.waitForOne(0s).size(), result.outcome == Outcome::started ? 1u : 0u);
}

}
