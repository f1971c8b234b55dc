/*
 * Runs single decision passes by hand and checks what they leave behind. Each call of PassWorld's
 * pass() puts fresh measures into the state's input, runs the decision at a time the test chooses
 * and returns the handoff. The rest of the state carries over, so a test builds up tracks, alerts
 * or heat maps by calling pass() repeatedly with rising times, then looks at the state, the stored
 * defaults or the share.
 */
#include "PassParts.h"
#include "platform/camera/VideoFrame.h"
#include "watcher/SceneReading.h"
#include "watcher/scene/BodyHead.h"

#include <gtest/gtest.h>

namespace {

// Someone about 2.6 m away, behind the user's seat, looking into the camera.
WatchMeasure lookingFace(double centreX = 0.4, double width = 0.04)
{
    WatchMeasure m;
    // The box is centred on centreX across, but its top stays at 0.4: the defaults give 0.38 to
    // 0.42 across and 0.4 to 0.452 down.
    m.box = QRectF(centreX - width / 2, 0.4, width, width * 1.3);
    m.yaw = 0;
    m.pitch = 0;
    m.openness = 0.3;
    return m;
}

// One decision pass and what it works on, with no watcher, camera or queue:
// the state is filled as the finding half of an analysis would fill it.
struct PassWorld {
    PassWorld()
    {
        WatchSetup::Settings settings;
        settings.map.screens = {{1, QStringLiteral("built-in screen"), {-0.15, -0.19, 0.30, 0.19}, true}};
        settings.watchOn = true;
        state.setup = WatchSetup::build(settings);
    }

    // Left out, `measures` stands for a frame with nobody in it.
    DecisionPass::Handoff pass(double now, std::vector<WatchMeasure> measures = {})
    {
        state.input.clear();
        state.input.measures = std::move(measures);
        return decision.run(state, *frame, now);
    }

    Activity::Day today() const
    {
        const auto days = parts.activity.days(parts.clock.wall() - std::chrono::hours(24),
                                              parts.clock.wall() + std::chrono::hours(1));
        return days.empty() ? Activity::Day{} : days.back();
    }

    // The eyes' copy of what the last pass shared.
    EyeShare shared() const
    {
        EyeShare share;
        parts.share.copyTo(share);
        return share;
    }

    // Members are initialised in this order: the state before the parts that take it, the parts
    // before the alias and the decision made from them.
    WatchState state;
    PassParts parts{state};
    std::vector<std::vector<WatchSpot>>& stored = parts.stored;
    DecisionPass decision{parts.services()};
    FramePtr frame = VideoFrame::filled(640, 480, 128);
};

} // namespace

TEST(DecisionPass, TheFirstFaceOfAFreshWatcherIsTrackOne)
{
    PassWorld w;
    w.pass(10, {lookingFace()});
    ASSERT_EQ(w.state.tracking.tracks.size(), 1u);
    EXPECT_EQ(w.state.tracking.tracks[0].id, 1);
}

TEST(DecisionPass, AnEmptyPassEndsTheAlertLosesTheTrackAndCountsTime)
{
    PassWorld w;
    double now = 10;
    std::optional<bool> began;
    // The `if` asks whether there is an edge, not whether it is true, so an alert that ended again
    // would leave `began` false.
    for (; now < 11; now += 0.05)
        if (const auto edge = w.pass(now, {lookingFace()}).alertEdge)
            began = edge;
    EXPECT_EQ(began, true);
    EXPECT_TRUE(w.state.alert.alerting);

    // Nobody any more: the alert ends at most 0.3 s after the looker was last seen.
    const double lastSeen = now - 0.05;
    // The loop above had already stepped `now` past its last pass, hence the 0.05 taken off. An
    // empty alertEdge does not equal false, so only a real end counts, and only the first is kept.
    std::optional<double> ended;
    for (; now < 13; now += 0.05)
        if (w.pass(now).alertEdge == false && !ended)
            ended = now;
    ASSERT_TRUE(ended);
    // The extra 0.05 is one step of the loop, since an end can only show at the next pass.
    EXPECT_LE(*ended - lastSeen, 0.3 + 0.05 + 1e-9);
    EXPECT_TRUE(w.state.tracking.tracks.empty());
    EXPECT_EQ(w.state.tracking.ghosts.size(), 1u);
    EXPECT_FALSE(w.state.alert.alerting);
}

TEST(DecisionPass, ALongPauseAddsLittleEvidenceAndAtMostASecondOfTime)
{
    PassWorld w;
    w.pass(10, {lookingFace()});
    ASSERT_EQ(w.state.tracking.tracks.size(), 1u);
    const double evidence = w.state.tracking.tracks[0].evidence;
    EXPECT_NEAR(evidence, 1.0 / 30, 1e-9);

    // Three seconds later the same face again, still matched to its track.
    w.pass(13, {lookingFace()});
    ASSERT_EQ(w.state.tracking.tracks.size(), 1u);
    EXPECT_NEAR(w.state.tracking.tracks[0].evidence - evidence, 0.15, 1e-9);
    EXPECT_NEAR(w.state.alert.timeWatched, 1, 1e-9);
}

TEST(DecisionPass, FacesArePublishedOnlyInTestMode)
{
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report);
        PassWorld w;
        w.state.setup.report = report;
        const DecisionPass::Handoff handoff = w.pass(10, {lookingFace()});
        // An assertion, because the lines below read through the optional when `report` is on.
        ASSERT_EQ(handoff.faces.has_value(), report);
        if (report) {
            ASSERT_EQ(handoff.faces->size(), 1u);
            EXPECT_EQ(handoff.faces->front().id, 1);
        }
    }
}

TEST(DecisionPass, AStillFaceBecomesAPictureStoredOnceAndUsedAtOnce)
{
    PassWorld w;
    double now = 10;
    // The same box for 31 seconds, ten passes a second.
    for (; now < 41; now += 0.1)
        w.pass(now, {lookingFace(0.2, 0.05)});
    ASSERT_EQ(w.stored.size(), 1u);
    ASSERT_EQ(w.stored[0].size(), 1u);
    EXPECT_TRUE(w.stored[0][0].learned);
    // The new spot is already in the setup the passes use, without building the setup again.
    EXPECT_EQ(w.state.setup.spots, w.stored[0]);
    EXPECT_FALSE(w.state.alert.alerting);
}

TEST(DecisionPass, ClearlyTurnedFacesSettleTheYawSignWhichIsStored)
{
    struct Case {
        const char* name;
        double turn;
        int sign;
    };
    for (const Case& c : {Case{"nose agrees", 20, 1}, Case{"nose disagrees", -20, -1}}) {
        SCOPED_TRACE(c.name);
        PassWorld w;
        WatchMeasure turned = lookingFace();
        turned.yaw = 20;
        turned.turn = c.turn;
        // Two passes more than settleAt, so the sign is settled whichever pass reaches the
        // threshold.
        for (int i = 0; i < WatchYawSign::settleAt + 2; ++i)
            w.pass(10 + i * 0.05, {turned});
        EXPECT_EQ(w.state.yawSign.sign, c.sign);
        EXPECT_EQ(WatchYawSign::load(w.parts.defaults), c.sign);
    }
}

TEST(DecisionPass, TheKnownYawSignDecidesWhichWayAYawTurnsTheLook)
{
    // A screen well to one side of the camera: a yaw of 20 degrees lands on
    // it turned one way only. Without a known sign both ways are tried.
    struct Case {
        int sign;
        bool caught;
    };
    for (const Case& c : {Case{1, true}, Case{-1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.sign);
        PassWorld w;
        WatchSetup::Settings settings;
        // This screen spans -1.2 to -0.6 across, wholly on one side of zero, unlike the built-in
        // one that straddles it.
        settings.map.screens = {{1, QStringLiteral("side screen"), {-1.2, -0.3, 0.6, 0.35}, true}};
        settings.watchOn = true;
        w.state.setup = WatchSetup::build(settings);
        w.state.yawSign.sign = c.sign;
        WatchMeasure sideways = lookingFace();
        sideways.yaw = 20;
        bool caught = false;
        // The pass stands before `|| caught` so that it runs at each step; the other way round,
        // the first catch would skip the remaining passes.
        for (double now = 10; now < 12; now += 0.05)
            caught = w.pass(now, {sideways}).alertEdge == true || caught;
        EXPECT_EQ(caught, c.caught);
    }
}

TEST(DecisionPass, EveryPassFadesTheHeatMapsAndStoresThemOnTheMinute)
{
    PassWorld w;
    const int cell = WatchHeatMaps::cellOf(QPointF(0.1, 0.9));
    w.state.heat.presence[size_t(cell)] = 100;
    w.pass(58.5);
    EXPECT_FALSE(w.parts.defaults.hasStored("watchPresence"));
    w.pass(60);
    EXPECT_LT(w.state.heat.presence[size_t(cell)], 100);
    ASSERT_TRUE(w.parts.defaults.hasStored("watchPresence"));
    // Equal maps mean the pass faded first and stored afterwards; stored before fading, the copy
    // would still hold the higher value.
    EXPECT_EQ(WatchHeatMaps::load(w.parts.defaults).presence, w.state.heat.presence);
}

TEST(DecisionPass, TheEyesAreToldOfOtherFacesButNotTheUsersNorHeadsOnlyBodyPoseSaw)
{
    // The four boxes do not overlap, so each gets a track of its own.
    PassWorld w;
    const WatchMeasure you = lookingFace(0.5, 0.1);
    const WatchMeasure maybeYou = lookingFace(0.25, 0.06);
    const WatchMeasure stranger = lookingFace(0.8, 0.04);
    BodyHead head;
    head.box = QRectF(0.05, 0.3, 0.05, 0.06);
    head.turn = 80;
    const WatchMeasure bodyOnly = SceneReading::headMeasure(head);
    const std::vector<WatchMeasure> everyone{you, maybeYou, stranger, bodyOnly};
    w.pass(10, everyone);
    ASSERT_EQ(w.state.tracking.tracks.size(), 4u);
    // Finds a track by the box it was last given. The cast on -1 keeps both returns the same type,
    // which the lambda's deduced return type needs.
    auto idAt = [&](const WatchMeasure& m) {
        for (const WatchTrack& track : w.state.tracking.tracks)
            if (track.box == m.box)
                return track.id;
        return int64_t(-1);
    };
    // The roles are set by hand after a first pass, because the track ids exist only then.
    w.state.you.youID = idAt(you);
    w.state.you.maybeYouID = idAt(maybeYou);
    w.state.you.maybeYouSince = 10;

    w.pass(10.05, everyone);
    // If the second pass had dropped either role, the check of `others` would no longer test
    // leaving that face out.
    ASSERT_EQ(w.state.you.youID, idAt(you));
    ASSERT_EQ(w.state.you.maybeYouID, idAt(maybeYou));
    EXPECT_EQ(w.shared().others, std::vector<QRectF>{stranger.box});
}
