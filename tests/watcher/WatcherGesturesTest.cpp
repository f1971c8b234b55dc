// Gestures from the camera to the screens: the frame side's wink and hand
// checks and the analysis's covered-camera check hand what they find to the
// main queue, which counts it and blurs or shows every screen while watching
// and gestures are both on. The hand search takes the poses of the latest
// analysis rather than looking for people again.
#include "watcher/WatcherWorld.h"
#include "watcher/gestures/HandFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sign = WatchHandSign;

// The user at the desk, face in the middle of a 16:9 picture.
const QRectF kFace(0.42, 0.45, 0.16, 0.28);
constexpr double kFrameStep = 0.03;

// What the hand search reports of a made-up hand, in whole-frame coordinates.
HandPose poseOf(const WatchHand& hand)
{
    HandPose pose;
    for (int j = 0; j < WatchHand::jointCount; ++j)
        if (hand.points[size_t(j)].found)
            pose.joints[WatchHand::Joint(j)] = {hand.points[size_t(j)].p, hand.points[size_t(j)].sure};
    pose.confidence = 0.9f;
    return pose;
}

HandPose raisedPalm() { return poseOf(HandFixture{.wrist = {0.3, 0.35}}.make()); }
HandPose chinFist() { return poseOf(HandFixture::fist({0.62, 0.3}, 0.22).make()); }

FakeScene handsInView(const HandPose& hand)
{
    FakeScene scene;
    scene.hands = {hand};
    return scene;
}

BodyPose personAtTheDesk()
{
    BodyPose body;
    body.joints[BodyPose::Joint::leftWrist] = {{0.3, 0.35}, 0.8f};
    body.joints[BodyPose::Joint::leftElbow] = {{0.3, 0.15}, 0.8f};
    body.score = 0.8f;
    return body;
}

// The watcher watching two screens with gestures on, and the user's face
// seen just before every frame. Frames come 30 ms apart on the manual clock.
struct GestureWorld : WatcherWorld {
    GestureWorld()
        : WatcherWorld({FakeScreens::make(1, {0, 0, 1440, 900}), FakeScreens::make(2, {1440, 0, 1920, 1080})})
    {
        cover.start();
        prefs.setWatchOn(true);
    }

    // Starts watching, with the test's frame checks if it set any before,
    // else the watcher's own on the fake detectors.
    GestureWorld& begin()
    {
        start();
        return *this;
    }

    // One frame now, everything it causes run to the end, then the clock moves on.
    void frame(const FramePtr& picture)
    {
        watcher->watchState().you.youLast = TimedBox{kFace, clock.monotonic()};
        capture.sendFrame(picture, clock.monotonic());
        settle();
        clock.advance(kFrameStep);
    }
    void frames(double seconds) { frames(seconds, grey()); }
    void frames(double seconds, const FramePtr& picture)
    {
        for (double t = 0; t < seconds - 1e-9; t += kFrameStep)
            frame(picture);
    }

    Activity::Day today() const
    {
        return activity.day(Activity::dayKey(clock.wall())).value_or(Activity::Day{});
    }

    // A plain picture; a dark one is what a covered camera sees.
    static FramePtr grey(uint8_t level = 120) { return VideoFrame::filled(64, 36, level); }

};

}  // namespace

TEST(WatcherGestures, AWinkBlursEveryScreenAndTheNextShowsThemEachCountedOnce)
{
    GestureWorld w;
    bool winkNow = false;
    w.quickEyes = [&](const VideoFrame&, const QRectF&, const EyeShare&, double) { return std::exchange(winkNow, false); };
    w.begin().frames(0.1);

    winkNow = true;
    w.frames(0.1);
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2}));
    EXPECT_EQ(w.today().winks, 1);
    EXPECT_TRUE(w.watcher->autoBlurred().empty()) << "a gesture's blur is the user's own";

    winkNow = true;
    w.frames(0.1);
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_EQ(w.today().winks, 2);
}

TEST(WatcherGestures, SignsReachTheCoverOnlyThroughTheMainQueue)
{
    GestureWorld w;
    std::optional<Sign> next;
    w.quickHands = [&](const VideoFrame&, const EyeShare&, double) { return std::exchange(next, std::nullopt); };
    w.begin().frames(0.1);

    next = Sign::palm;
    w.watcher->watchState().you.youLast = TimedBox{kFace, w.clock.monotonic()};
    w.capture.sendFrame(GestureWorld::grey(), w.clock.monotonic());
    while (w.cameraQueue.drain() + w.eyesQueue.drain() + w.watchQueue.drain() > 0) {
    }
    EXPECT_TRUE(w.cover.blurred().empty()) << "the frame side never touches the cover";
    EXPECT_EQ(w.today().palms, 0);
    w.mainQueue.drain();
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2}));
    EXPECT_EQ(w.today().palms, 1);
}

// Through the real frame checks on the fake hand search: a palm held up blurs
// every screen, a fist at the chin shows them, each counted once however long
// it is held.
TEST(WatcherGestures, APalmBlursEveryScreenAndAFistShowsThem)
{
    GestureWorld w;
    w.begin().frames(0.1);

    w.detectors.setScene(handsInView(raisedPalm()));
    w.frames(0.5);
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2}));
    EXPECT_EQ(w.today().palms, 1);

    w.detectors.setScene(handsInView(chinFist()));
    w.frames(0.5);
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_EQ(w.today().fists, 1);
    EXPECT_EQ(w.today().palms, 1);
}

// A gesture that reaches the main queue after watching or gestures went off
// is neither counted nor acted on.
TEST(WatcherGestures, GesturesActOnlyWhileWatchingAndGesturesAreOn)
{
    struct Case {
        std::string name;
        bool watchOn;
        bool wink;
        bool acts;
    };
    for (const Case& c : std::vector<Case>{{"both on", true, true, true},
                                           {"gestures off", true, false, false},
                                           {"watching off", false, true, false}}) {
        SCOPED_TRACE(c.name);
        GestureWorld w;
        w.begin();
        w.prefs.setWatchWink(c.wink);
        w.prefs.setWatchOn(c.watchOn);
        w.settle();
        Watcher& watcher = *w.watcher;

        watcher.handSign(Sign::palm);
        EXPECT_EQ(w.cover.blurred(), (c.acts ? Cover::IDs{1, 2} : Cover::IDs{}));
        watcher.handSign(Sign::fist);
        watcher.winked(false);
        watcher.winked(true);
        const Activity::Day day = w.today();
        const int counted = c.acts ? 1 : 0;
        EXPECT_EQ(day.palms, counted);
        EXPECT_EQ(day.fists, counted);
        EXPECT_EQ(day.winks, counted);
        EXPECT_EQ(day.covers, counted);
        // Palm blurs, fist shows, the wink blurs again and the cover shows.
        EXPECT_TRUE(w.cover.blurred().empty());
    }
}

TEST(WatcherGestures, AWinkDuringALookLeavesTheScreensToTheUser)
{
    GestureWorld w;
    w.begin();
    w.watcher->handOff({std::nullopt, true});
    EXPECT_EQ(w.watcher->autoBlurred(), (std::set<uint32_t>{1, 2}));
    w.watcher->winked(false);
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_TRUE(w.watcher->autoBlurred().empty());
}

// A hand on its way to the camera darkens one eye first, which reads as a
// wink; the covering that follows soon after is the same sign, so the screens
// end as one toggle left them. A covering well after a wink is a sign of its own.
TEST(WatcherGestures, ACoveringRightAfterAWinkIsOneSign)
{
    struct Case {
        const char* name;
        double coverAfter;
        Cover::IDs blurred;
        int winks, covers;
    };
    // Within the second the one sign is counted as the covering it was.
    for (const Case& c : {Case{"0.4 s after the wink", 0.4, Cover::IDs{1, 2}, 0, 1},
                          Case{"1.5 s after the wink", 1.5, Cover::IDs{}, 1, 1}}) {
        SCOPED_TRACE(c.name);
        GestureWorld w;
        w.begin();
        w.watcher->winked(false, 10.0);
        w.watcher->winked(true, 10.0 + c.coverAfter);
        EXPECT_EQ(w.cover.blurred(), c.blurred);
        EXPECT_EQ(w.today().winks, c.winks);
        EXPECT_EQ(w.today().covers, c.covers);
    }
}

// A hand over the camera: the analysis sees a dark, even picture for a third
// of a second and toggles the blur like a wink, counted as a covered camera;
// it fires again only after the camera was uncovered.
TEST(WatcherGestures, ACoveredCameraTogglesTheBlurLikeAWink)
{
    GestureWorld w;
    const FramePtr dark = GestureWorld::grey(5);
    w.begin().frames(0.3);
    w.frames(1.0, dark);
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2}));
    EXPECT_EQ(w.today().covers, 1);
    EXPECT_EQ(w.today().winks, 0);

    w.frames(0.6);
    w.frames(0.5, dark);
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_EQ(w.today().covers, 2);

    // With gestures off the camera is not checked at all.
    w.frames(0.6);
    w.prefs.setWatchWink(false);
    w.settle();
    w.frames(0.5, dark);
    EXPECT_FALSE(w.watcher->watchState().cover.coveredSince);
    EXPECT_TRUE(w.cover.blurred().empty());
    EXPECT_EQ(w.today().covers, 2);
}

// The analysis's poses reach the frame side with their time, and the hand
// search looks at their wrists instead of looking for people itself; once
// the analysis stops searching for poses (a strict watch) and they are a
// second old, the search is on its own again.
TEST(WatcherGestures, TheHandSearchTakesTheLatestAnalysisPoses)
{
    GestureWorld w;
    FakeScene scene;
    scene.bodies = {personAtTheDesk()};
    w.detectors.setScene(scene);
    std::vector<double> poseTimes;
    w.quickHands = [&](const VideoFrame&, const EyeShare& share, double) {
        if (share.bodies && share.bodies->size() == 1)
            poseTimes.push_back(share.bodiesTime);
        return std::optional<Sign>();
    };
    w.begin().frames(0.5);
    ASSERT_FALSE(poseTimes.empty()) << "the frame checks get the poses";
    EXPECT_LT(poseTimes.front(), poseTimes.back()) << "each pose search brings its own time";
    EXPECT_GE(w.detectors.bodySearches(), 2);
}

TEST(WatcherGestures, TheHandSearchLooksAtTheWristsTheAnalysisFound)
{
    GestureWorld w;
    FakeScene scene;
    scene.bodies = {personAtTheDesk()};
    w.detectors.setScene(scene);
    w.begin().frames(0.5);
    const int fromPoses = w.detectors.handSearchesFromPoses();
    EXPECT_GT(fromPoses, 0);
    EXPECT_EQ(size_t(fromPoses), w.detectors.handSearches().size()) << "every search had the poses";
    const std::vector<BodyPose> given = w.detectors.handSearchPoses();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].joints.size(), 2u);

    const int poseSearches = w.detectors.bodySearches();
    w.prefs.setWatchSensitivity(WatchSensitivity::strict);
    w.settle();
    w.frames(1.0);
    EXPECT_EQ(w.detectors.bodySearches(), poseSearches);
    const int stale = w.detectors.handSearchesFromPoses();
    const size_t searches = w.detectors.handSearches().size();
    w.frames(0.3);
    EXPECT_EQ(w.detectors.handSearchesFromPoses(), stale) << "poses a second old are no longer where the hands are";
    EXPECT_GT(w.detectors.handSearches().size(), searches);
}
