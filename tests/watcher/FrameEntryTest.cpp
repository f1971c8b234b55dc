// The frame side and the analysis pace under a manual clock: one analysis at a
// time, started no sooner than the interval that the smoothed cost before it
// set, and the quick gesture checks gated by the share's times.
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/timing/ManualClock.h"
#include "watcher/EyeShareSlot.h"
#include "PassParts.h"
#include "watcher/FrameEntry.h"
#include "watcher/SceneAnalysis.h"
#include "watcher/WatchState.h"
#include "watcher/setup/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two queues of the frame path, run by hand, with an analysis whose cost
// the test chooses and which records what it analysed.
class FramePath : public testing::Test {
protected:
    FramePath()
    {
        state.pace.cost = 0.02;
    }

    // A frame arriving `now`, with everything it causes run to the end.
    void frameAt(double now, bool finishAnalysis = true)
    {
        entry.frame(frame, now);
        eyes.drain();
        if (finishAnalysis)
            finish();
    }
    void finish()
    {
        while (watch.drain() + eyes.drain() > 0) {
        }
    }

    FakeQueue eyes;
    FakeQueue watch;
    ManualClock clock;
    WatchState state;
    PassParts parts{state};
    EyeShareSlot& share = parts.share;
    // Seconds the next analyses take on the manual clock.
    double analysisTakes = 0.05;
    std::vector<double> analysed;
    std::vector<double> lensRead;
    std::vector<std::string> checks;
    SceneAnalysis analysis{state, parts.services(), clock,
                           {[this](WatchState&, const VideoFrame&, double now) {
                                analysed.push_back(now);
                                clock.advance(analysisTakes);
                            },
                            {}}};
    FrameEntry entry{eyes, watch, share,
                     {[this](const VideoFrame&, const QRectF&, const EyeShare&, double) { checks.push_back("eyes"); },
                      [this](const VideoFrame&, const EyeShare&, double) { checks.push_back("hands"); },
                      [this](const VideoFrame&) { lensRead.push_back(clock.monotonic()); },
                      [this](const VideoFrame& frame, double now) { analysis.run(frame, now); }}};
    FramePtr frame = VideoFrame::filled(1280, 720, 90);
};

TEST_F(FramePath, OneAnalysisAtATimeAndFramesMeanwhileAreDropped)
{
    entry.frame(frame, 10.0);
    EXPECT_TRUE(entry.sceneBusy());
    // However long the analysis takes, frames while it runs are never analysed.
    for (double t = 10.04; t < 12; t += 0.04)
        entry.frame(frame, t);
    watch.drain();
    EXPECT_EQ(analysed, std::vector<double>{10.0});
    EXPECT_TRUE(entry.sceneBusy()) << "busy until the frame side heard the analysis finish";
    entry.frame(frame, 12.0);
    EXPECT_EQ(watch.pending(), 0u);

    eyes.drain();
    EXPECT_FALSE(entry.sceneBusy());
    frameAt(12.04);
    EXPECT_EQ(analysed, (std::vector<double>{10.0, 12.04}));
}

TEST_F(FramePath, TheIntervalComesFromTheCostBeforeTheCurrentAnalysis)
{
    state.pace.cost = 0.1;
    analysisTakes = 0.2;
    frameAt(10.0);
    // Cost before: 0.1, so the next start waits 0.11 s; the 0.2 s analysis
    // raises the cost to 0.11 only for the interval after the next one.
    EXPECT_DOUBLE_EQ(state.pace.interval, 0.11);
    EXPECT_NEAR(state.pace.cost, 0.11, 1e-12);
    frameAt(10.11 - 1e-6);
    EXPECT_EQ(analysed.size(), 1u);
    frameAt(10.11 + 1e-6);
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_NEAR(state.pace.interval, 0.121, 1e-12);
}

TEST_F(FramePath, AnalysesStartAtLeastAFortiethOfASecondApart)
{
    state.pace.cost = 0.001;
    analysisTakes = 0.001;
    frameAt(10.0);
    EXPECT_DOUBLE_EQ(state.pace.interval, 0.025);
    frameAt(10.02);
    frameAt(10.025);
    EXPECT_EQ(analysed, (std::vector<double>{10.0, 10.025}));
}

TEST_F(FramePath, OneSlowAnalysisOnlyNudgesTheCost)
{
    state.pace.cost = 0.05;
    analysisTakes = 1.0;
    frameAt(10.0);
    EXPECT_NEAR(state.pace.cost, 0.145, 1e-12);
}

TEST_F(FramePath, TheLensIsReadOnceAfterEachCameraStart)
{
    frameAt(10.0);
    frameAt(10.5);
    EXPECT_EQ(lensRead.size(), 1u);
    entry.cameraStarted();
    frameAt(11.0);
    frameAt(11.5);
    EXPECT_EQ(lensRead.size(), 2u);
}

// A log switched off while the camera is stopped closes at once: the frame
// side's copy of the share no longer holds it once the camera stopped.
TEST_F(FramePath, TheStoppedCameraLeavesNoHoldOnTheWatchLog)
{
    TempDir dir;
    const auto log = LogFile::open(dir.file("watch.log"));
    share.writeSettings(false, log);
    frameAt(10.0);
    share.writeSettings(false, nullptr);
    EXPECT_GT(log.use_count(), 1) << "the last frame's copy";
    entry.cameraStopped();
    EXPECT_EQ(log.use_count(), 1);
}

// When the frame side falls behind the camera, the frames that come while one
// still waits are dropped rather than queued up behind it.
TEST_F(FramePath, FramesThatComeWhileOneWaitsAreDropped)
{
    entry.deliver(frame, 10.0);
    entry.deliver(frame, 10.03);
    entry.deliver(frame, 10.06);
    finish();
    EXPECT_EQ(analysed, std::vector<double>{10.0});
    EXPECT_EQ(lensRead.size(), 1u) << "one frame reached the frame side";

    entry.deliver(frame, 10.5);
    finish();
    EXPECT_EQ(analysed, (std::vector<double>{10.0, 10.5}));
}

TEST(FrameEntryStart, UntilTheFirstPassTheFrameSideTakesAFrameEveryThirtiethOfASecond)
{
    FakeQueue eyes, watch;
    EyeShareSlot share;
    std::vector<double> analysed;
    FrameEntry entry{eyes, watch, share, {{}, {}, {}, [&](const VideoFrame&, double now) { analysed.push_back(now); }}};
    for (double t : {10.0, 10.03, 10.034, 10.06, 10.07}) {
        entry.frame(VideoFrame::filled(64, 36, 0), t);
        while (watch.drain() + eyes.drain() > 0) {
        }
    }
    EXPECT_EQ(analysed, (std::vector<double>{10.0, 10.034, 10.07}));
}

struct GateCase {
    std::string name;
    bool gestures;
    std::optional<double> youBoxAge;  // seconds before the frame
    std::optional<double> faceAge;
    std::vector<std::string> checks;
};

TEST(FrameGates, TheGestureChecksRunOnlyWhileTheShareSaysTheUserIsNear)
{
    const std::vector<GateCase> cases = {
        {"gestures off", false, 0.1, 0.1, {}},
        {"a fresh face box and face", true, 0.1, 0.1, {"eyes", "hands"}},
        {"a face box just young enough", true, 0.29, 0.29, {"eyes", "hands"}},
        {"a face box 0.3 s old", true, 0.3, 0.3, {"hands"}},
        {"the face seen 29.9 s ago", true, std::nullopt, 29.9, {"hands"}},
        {"the face seen 30 s ago", true, std::nullopt, 30.0, {}},
        {"no face yet", true, std::nullopt, std::nullopt, {}},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQueue eyes, watch;
        EyeShareSlot share;
        std::vector<std::string> checks;
        int analyses = 0;
        FrameEntry entry{eyes, watch, share,
                         {[&](const VideoFrame&, const QRectF&, const EyeShare&, double) { checks.push_back("eyes"); },
                          [&](const VideoFrame&, const EyeShare&, double) { checks.push_back("hands"); },
                          {},
                          [&](const VideoFrame&, double) { ++analyses; }}};
        // Times whose differences come out exact in binary.
        const double now = 0.5;
        EyeShare values;
        if (c.youBoxAge) {
            values.youBox = QRectF(0.4, 0.4, 0.2, 0.2);
            values.youTime = now - *c.youBoxAge;
        }
        if (c.faceAge)
            values.face = TimedBox{QRectF(0.4, 0.4, 0.2, 0.2), now - *c.faceAge};
        share.writePass(values);
        share.writeSettings(c.gestures, nullptr);
        entry.frame(VideoFrame::filled(64, 36, 0), now);
        watch.drain();
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(analyses, 1) << "analyses are scheduled whether or not gestures are on";
    }
}

TEST(EyeShareHandOff, TheEndOfAPassTellsTheFrameSideAboutTheUser)
{
    WatchState state;
    PassParts parts{state};
    EyeShareSlot& share = parts.share;
    share.writeSettings(true, nullptr);
    DecisionPass pass(parts.services());
    const double now = 0.5;
    state.pace.cost = 0.04;
    state.you.youLast = TimedBox{QRectF(0.3, 0.3, 0.2, 0.2), now - 0.1};
    state.you.youBody = TimedBox{QRectF(0.2, 0.0, 0.5, 0.6), now - 5};
    state.you.youPose = {12, -4};
    state.you.youSeated = true;
    state.you.yawTrail = {{now - 0.3, -5}, {now - 0.2, 10}, {now - 0.1, 14}};
    pass.shareWithEyes(state, now);

    EyeShare seen;
    share.copyTo(seen);
    EXPECT_EQ(seen.youBox, QRectF(0.3, 0.3, 0.2, 0.2));
    EXPECT_DOUBLE_EQ(seen.youTime, now - 0.1);
    EXPECT_EQ(seen.face, state.you.youLast);
    EXPECT_EQ(seen.body, state.you.youBody);
    EXPECT_EQ(seen.pose, (HeadPose{12, -4}));
    EXPECT_FALSE(seen.seated) << "seated counts only with a user track";
    EXPECT_TRUE(seen.turning) << "yaws span 19 degrees";
    EXPECT_NEAR(seen.interval, 0.044, 1e-12);
    EXPECT_TRUE(seen.gestures) << "the settings' fields stay as they were";
    EXPECT_TRUE(seen.others.empty());

    state.you.youID = 7;
    state.you.youLast->time = now - 0.3;
    state.you.yawTrail = {{now - 0.2, 10}, {now - 0.1, 28}};
    pass.shareWithEyes(state, now);
    share.copyTo(seen);
    EXPECT_FALSE(seen.youBox) << "a box 0.3 s old is too old for the wink check";
    EXPECT_EQ(seen.youTime, 0);
    EXPECT_TRUE(seen.face);
    EXPECT_TRUE(seen.seated);
    EXPECT_FALSE(seen.turning);
}

} // namespace
