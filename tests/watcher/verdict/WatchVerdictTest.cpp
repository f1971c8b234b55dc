/*
 * Checks how one measured face becomes a verdict: looking or not, with a reason, a distance and an
 * aim. Refusals over the eyes and the head's tilt come first. After them yaw, pupil and distance
 * give the aim, the sideways place in metres where the look lands, which is compared with the
 * screens of the map plus a tolerance. Walking, a busy spot and the nose can still turn a look
 * down. Judging supplies defaults under which face() looks at the built-in screen, so a case
 * changes just what it is about.
 */
#include "watcher/verdict/WatchVerdict.h"

#include "watcher/setup/ScreenMap.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/WatchRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Measurements and rules hold degrees, while headings and the standard trigonometric functions use
// radians.
constexpr double kDegree = std::numbers::pi / 180;

// A laptop's panel hanging below the camera.
ScreenMap laptop()
{
    ScreenMap map;
    // The rectangle is x, y, width and height in metres from the camera, with y pointing up: 0.15
    // m to either side, and from 0.19 m below the camera up to its height. The name reappears in
    // the verdict's why().
    map.screens = {{1, QStringLiteral("built-in screen"), {-0.15, -0.19, 0.30, 0.19}, true}};
    return map;
}

const WatchRules maximum = WatchRules::forSensitivity(WatchSensitivity::maximum);
const WatchRules strict = WatchRules::forSensitivity(WatchSensitivity::strict);

// A face 1 m away (0.105 picture widths with the focal length guessed at 0.7),
// straight in front of the camera and looking at it, its eyes open.
WatchMeasure face(double centreX = 0.5, double width = 0.105)
{
    WatchMeasure m;
    m.box = QRectF(centreX - width / 2, 0.4, width, width * 1.3);
    m.yaw = 0;
    m.pitch = 0;
    // Well open under both sets of rules used most here: maximum still accepts 0.08, and strict
    // calls 0.11 closed.
    m.openness = 0.3;
    return m;
}

WatchMeasure with(WatchMeasure m, auto change)
{
    // The change works on a copy, so a case can vary face() within one expression and leave the
    // other cases alone.
    change(m);
    return m;
}

struct Judging {
    // Held by reference, so the rules have to outlive the Judging, as the constants above do.
    const WatchRules& rules = maximum;
    ScreenMap map = laptop();
    // 0 means unknown, and 0.7 is then used. Likewise a yawSign of 0 means that it is not known
    // which way the yaw counts.
    double focal = 0;
    int yawSign = 1;
    bool walking = false;
    bool tight = false;
    std::optional<double> heading = std::nullopt;
    double extra = 0;

    WatchVerdict of(const WatchMeasure& m) const
    {
        return WatchVerdict::judge(m, {rules, map, focal, yawSign}, walking, tight, heading, extra);
    }
};

TEST(WatchVerdict, AFaceStraightAheadLandsAtAim0)
{
    const WatchVerdict verdict = Judging{}.of(face());
    EXPECT_TRUE(verdict.looking);
    ASSERT_TRUE(verdict.aim);
    EXPECT_EQ(*verdict.aim, 0);
    EXPECT_NEAR(verdict.distance, 1, 1e-12);
    EXPECT_EQ(verdict.reason, WatchVerdict::Reason::onScreen);
    EXPECT_EQ(verdict.why(), "on the built-in screen");
}

TEST(WatchVerdict, RefusalsBeforeAnyGeometry)
{
    using Reason = WatchVerdict::Reason;
    struct Case {
        const char* what;
        WatchMeasure m;
        const WatchRules& rules;
        Reason reason;
        const char* why;
    };
    // Turned so far and tilted so much that any geometry would refuse too.
    const auto wild = [](WatchMeasure& m) {
        m.yaw = 80;
        m.pitch = 70;
    };
    const Case cases[] = {
        {"a body-pose head without both eyes", with(face(), [](WatchMeasure& m) {
             // Yaw and pitch stay 0, which would land on the screen, so the missing eye alone
             // causes the refusal.
             m.bodyOnly = true;
             m.bothEyes = false;
             m.openness.reset();
         }),
         maximum, Reason::turnedAway, "turned away"},
        {"eyes closed under maximum", with(face(), [&](WatchMeasure& m) {
             wild(m);
             m.openness = 0.05;
         }),
         maximum, Reason::eyesClosed, "eyes closed"},
        {"eyes closed under strict", with(face(), [&](WatchMeasure& m) {
             wild(m);
             // Above the 0.08 that maximum still takes as open, so this value shows that strict
             // has a higher limit of its own.
             m.openness = 0.11;
         }),
         strict, Reason::eyesClosed, "eyes closed"},
        {"no eyes to see under strict", with(face(), [&](WatchMeasure& m) {
             wild(m);
             m.openness.reset();
         }),
         strict, Reason::eyesTooFar, "eyes too far to see"},
        {"head tilted", with(face(), [](WatchMeasure& m) { m.pitch = -22.5; }), maximum, Reason::headTilted,
         "head tilted"},
    };
    for (const Case& c : cases) {
        Judging judging{.rules = c.rules};
        const WatchVerdict verdict = judging.of(c.m);
        EXPECT_FALSE(verdict.looking) << c.what;
        EXPECT_EQ(verdict.reason, c.reason) << c.what;
        EXPECT_EQ(verdict.why(), c.why) << c.what;
        // A refusal at this stage carries a distance but no aim, so code that reads a verdict has
        // to test the aim before using it.
        EXPECT_FALSE(verdict.aim) << c.what;
        EXPECT_NEAR(verdict.distance, 1, 1e-12) << c.what;
    }
}

TEST(WatchVerdict, EyesThatMayBeMissing)
{
    const WatchMeasure noEyes = with(face(), [](WatchMeasure& m) { m.openness.reset(); });
    EXPECT_TRUE(Judging{.rules = maximum}.of(noEyes).looking) << "maximum does without eyes";
    EXPECT_TRUE(Judging{.rules = maximum}.of(with(face(), [](WatchMeasure& m) { m.openness = 0.08; })).looking)
        << "openness at the limit is open";
}

TEST(WatchVerdict, TiltAllowsForTheScreensAngles)
{
    struct Case {
        const char* what;
        // In degrees, negative when looking down. A top 0.3 m up raises the limit to 22 + 16.7 =
        // 38.7, so 38 passes and 39 does not. Downwards the first 0.35 m add nothing, which leaves
        // 0.65 - 0.35 = 0.3 m for the same gain. A top at 0.03 m would add 1.7 degrees and let
        // 22.5 pass if it counted.
        double pitch;
        double screenTop;    // metres; the laptop's 0 unless a screen stands above
        double screenBottom; // metres
        double extra;
        bool tilted;
    };
    // At 1 m: a screen top 0.3 m above the camera adds 16.7 degrees; a
    // bottom 0.65 m below it adds atan(0.3) = 16.7 degrees too.
    const Case cases[] = {
        {"within the rules' 22 degrees", 22, 0, -0.19, 0, false},
        {"beyond them", 22.5, 0, -0.19, 0, true},
        {"looking down beyond them", -22.5, 0, -0.19, 0, true},
        {"with 6 degrees more allowed", 27.5, 0, -0.19, 6, false},
        {"a screen above the camera", 38, 0.3, -0.19, 0, false},
        {"beyond even that", 39, 0.3, -0.19, 0, true},
        {"a top just 0.03 m above adds nothing", 22.5, 0.03, -0.19, 0, true},
        {"a tall screen reaching far down", -38, 0, -0.65, 0, false},
    };
    for (const Case& c : cases) {
        Judging judging;
        judging.extra = c.extra;
        // Joins the laptop instead of replacing it. The rectangle starts at its bottom, so the
        // height is top minus bottom. With yaw 0 the look still lands on the laptop, and the tilt
        // alone decides the case.
        judging.map.screens.push_back(
            {2, QStringLiteral("tall"), {0.2, c.screenBottom, 0.3, c.screenTop - c.screenBottom}, false});
        const WatchVerdict verdict = judging.of(with(face(), [&](WatchMeasure& m) { m.pitch = c.pitch; }));
        EXPECT_EQ(verdict.reason == WatchVerdict::Reason::headTilted, c.tilted) << c.what << ": " << verdict.why().toStdString();
    }
}

TEST(WatchVerdict, HeadYawCandidates)
{
    struct Case {
        const char* what;
        std::optional<double> yaw;
        std::optional<double> turn;
        int yawSign;
        std::vector<double> candidates;
    };
    // A known sign multiplies the yaw and the turn is not consulted. With an unknown sign, a turn
    // of 6 degrees or more picks the side, so yaw -20 with turn 6 becomes 20; a turn of 3, or
    // none, leaves both signs open, the measured one first. A yaw under 6 is not doubled. Note
    // that {0} is a list with one candidate of 0 degrees, not an empty list.
    const Case cases[] = {
        {"no yaw: the turn", std::nullopt, 7, 0, {7}},
        {"neither yaw nor turn", std::nullopt, std::nullopt, 1, {0}},
        {"a known sign", 20, 3, 1, {20}},
        {"a known opposite sign", 20, 3, -1, {-20}},
        {"unknown sign, a small turn: both", 20, 3, 0, {20, -20}},
        {"unknown sign, the turn's way", 20, -10, 0, {-20}},
        {"unknown sign, a turn of 6 counts", -20, 6, 0, {20}},
        {"unknown sign, no turn: both", 20, std::nullopt, 0, {20, -20}},
        {"unknown sign, a yaw under 6", -5, std::nullopt, 0, {-5}},
        {"unknown sign, a yaw of 6", 6, std::nullopt, 0, {6, -6}},
    };
    for (const Case& c : cases) {
        WatchMeasure m;
        m.yaw = c.yaw;
        m.turn = c.turn;
        const WatchVerdict::HeadTurns turns = WatchVerdict::headTurns(m, c.yawSign);
        EXPECT_EQ(std::vector<double>(turns.begin(), turns.end()), c.candidates) << c.what;
    }
}

TEST(WatchVerdict, TheCandidateNearestAScreenWins)
{
    // One screen to the map's right only. With the sign unknown, yaw 20 and
    // -20 land 0.36 m either side; only -20 reaches the screen.
    Judging judging;
    // The face has no turn either, so nothing settles the sign. A positive yaw lands on the map's
    // left: 20 ends at -0.36, which is 0.56 m short of the screen, while -20 ends at 0.36, inside
    // its span from 0.2 to 0.7.
    judging.yawSign = 0;
    judging.map.screens = {{2, QStringLiteral("right one"), {0.2, -0.3, 0.5, 0.3}, false}};
    const WatchVerdict verdict = judging.of(with(face(), [](WatchMeasure& m) { m.yaw = 20; }));
    EXPECT_TRUE(verdict.looking);
    EXPECT_NEAR(*verdict.aim, std::tan(20 * kDegree), 1e-12);
    EXPECT_EQ(verdict.why(), "on the right one");
}

TEST(WatchVerdict, WhereTheLookLands)
{
    // 1 m away unless the box says otherwise; focal guessed at 0.7.
    const double offAxis = std::atan(0.3 / 0.7);  // a face centred at x 0.8
    // The picture stretches faces off the axis, so one that looks as wide as a face at 1 m stands
    // farther out, at 1 / cos(23.2 degrees) = 1.09 m. Looking straight out, its look lands at
    // -1.09 * 0.43 = -0.47 m, as far beside the camera as the face itself stands.
    const double dOff = 0.105 / 0.105 / std::cos(offAxis);
    struct Case {
        const char* what;
        WatchMeasure m;
        double aim;
    };
    // Yaw counts from the line between face and camera, so 0 aims at the camera from any place in
    // the picture. The eyes add at most 30 degrees, of which 0.9 counts, hence 27. A pupil too far
    // aside, or one in a head turned 46 degrees, is dropped altogether instead of being capped.
    const Case cases[] = {
        {"turned 15 degrees", with(face(), [](WatchMeasure& m) { m.yaw = 15; }), -std::tan(15 * kDegree)},
        {"turned -15 degrees", with(face(), [](WatchMeasure& m) { m.yaw = -15; }), std::tan(15 * kDegree)},
        {"eyes 0.3 widths aside: 30 degrees at most, 0.9 of it", with(face(), [](WatchMeasure& m) { m.pupil = 0.3; }),
         -std::tan(27 * kDegree)},
        {"eyes too far aside count for nothing", with(face(), [](WatchMeasure& m) { m.pupil = 0.4; }), 0},
        {"eyes beside a head turned over 45 degrees count for nothing",
         with(face(), [](WatchMeasure& m) {
             m.yaw = 46;
             m.pupil = 0.3;
         }),
         -std::tan(46 * kDegree)},
        {"at the picture's right, looking at the camera", face(0.8), 0},
        {"at the picture's right, looking straight out: the map's left",
         with(face(0.8), [&](WatchMeasure& m) { m.yaw = offAxis / kDegree; }), -dOff * std::tan(offAxis)},
    };
    for (const Case& c : cases) {
        const WatchVerdict verdict = Judging{}.of(c.m);
        ASSERT_TRUE(verdict.aim) << c.what;
        EXPECT_NEAR(*verdict.aim, c.aim, 1e-9) << c.what;
    }
}

TEST(WatchVerdict, MarginsAndTolerance)
{
    using Reason = WatchVerdict::Reason;
    // The laptop's edge is 0.15 m from the middle. At 1 m the tolerance is
    // tan(12 degrees) + 0.05 = 0.26 m, walking or in a busy spot tan(5
    // degrees) + 0.05 = 0.14 m: turned 18 degrees, the look lands 0.17 m
    // beside the screen.
    struct Case {
        const char* what;
        double yaw;
        bool walking, tight;
        double extra;
        Reason reason;
    };
    // With 6 degrees more, the walking margin is 11 degrees: tan(11 degrees) + 0.05 = 0.24 m,
    // enough for the 0.17 m. At 30 degrees the look lands 0.43 m past the edge, more than the 0.26
    // m allowed. In the last case 12 + 100 = 112 degrees would have a negative tangent; held at
    // 80, the margin covers 5.7 m and the look lands at 3.7 m.
    const Case cases[] = {
        {"18 degrees standing", 18, false, false, 0, Reason::onScreen},
        {"18 degrees walking", 18, true, false, 0, Reason::besideScreens},
        {"18 degrees in a busy spot", 18, false, true, 0, Reason::besideScreens},
        {"18 degrees walking with 6 degrees more", 18, true, false, 6, Reason::onScreen},
        {"30 degrees standing", 30, false, false, 0, Reason::besideScreens},
        {"84 degrees: lands nowhere", 84, false, false, 0, Reason::lookingAway},
        {"a margin never passes 80 degrees", 75, false, false, 100, Reason::onScreen},
    };
    for (const Case& c : cases) {
        Judging judging;
        judging.walking = c.walking;
        judging.tight = c.tight;
        judging.extra = c.extra;
        const WatchVerdict verdict = judging.of(with(face(), [&](WatchMeasure& m) { m.yaw = c.yaw; }));
        EXPECT_EQ(verdict.reason, c.reason) << c.what << ": " << verdict.why().toStdString();
        EXPECT_EQ(verdict.looking, c.reason == Reason::onScreen) << c.what;
        // A look beside the screens keeps its aim; one that lands nowhere has none to give.
        EXPECT_EQ(bool(verdict.aim), c.reason != Reason::lookingAway) << c.what;
    }
}

TEST(WatchVerdict, WalkingWhileLookingAhead)
{
    using Reason = WatchVerdict::Reason;
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        double yaw;
        std::optional<double> heading;
        Reason reason;
    };
    // Gaze and heading are compared around the circle, so 2 pi + 0.1 counts as 0.1. A difference
    // of 40 degrees is still looking ahead, 90 degrees is not. A look that lands nowhere gets that
    // reason first, even when it follows the heading.
    const Case cases[] = {
        {"walking toward the camera, looking at it", 0, 0.0, Reason::walkingLookingAhead},
        {"walking across, looking at the camera", 0, pi / 2, Reason::onScreen},
        {"gaze 40 degrees off the heading", 0, 40 * kDegree, Reason::walkingLookingAhead},
        {"a heading a turn away is the same heading", 0, 2 * pi + 0.1, Reason::walkingLookingAhead},
        {"too close for a heading", 0, std::nullopt, Reason::onScreen},
        {"looking ahead and turned too far", 85, 85 * kDegree, Reason::lookingAway},
    };
    for (const Case& c : cases) {
        Judging judging;
        judging.walking = true;
        judging.heading = c.heading;
        const WatchVerdict verdict = judging.of(with(face(), [&](WatchMeasure& m) { m.yaw = c.yaw; }));
        EXPECT_EQ(verdict.reason, c.reason) << c.what << ": " << verdict.why().toStdString();
        if (c.reason == Reason::walkingLookingAhead) {
            EXPECT_EQ(verdict.why(), "walking, looking ahead") << c.what;
            EXPECT_FALSE(verdict.aim) << c.what;
        }
    }
    // Walking, the eyes count for half: eyes 0.3 widths aside add 15 degrees.
    Judging walking;
    // Without a heading the looking-ahead refusal stays out of the way and leaves an aim to
    // measure: 30 * 0.5 = 15 degrees, where someone standing would get 27.
    walking.walking = true;
    const WatchVerdict verdict = walking.of(with(face(), [](WatchMeasure& m) { m.pupil = 0.3; }));
    EXPECT_NEAR(*verdict.aim, -std::tan(15 * kDegree), 1e-9);
}

TEST(WatchVerdict, TheNoseMustAgree)
{
    using Reason = WatchVerdict::Reason;
    struct Case {
        const char* what;
        WatchMeasure m;
        Reason reason;
    };
    // The nose can veto a look that the yaw has put on a screen. At 40 degrees it points 0.84 m
    // aside, well past the edge at 0.15 m plus the 0.26 m tolerance; at 5 degrees it points 0.09 m
    // aside, still on the screen. Where the yaw itself misses the screens, that reason stands and
    // the nose is not blamed.
    const Case cases[] = {
        {"yaw 0, the nose turned 40 degrees", with(face(), [](WatchMeasure& m) { m.turn = 40; }),
         Reason::turnedAwayByNose},
        {"yaw 0, the nose turned 85 degrees: lands nowhere", with(face(), [](WatchMeasure& m) { m.turn = 85; }),
         Reason::turnedAwayByNose},
        {"yaw 0, the nose turned 5 degrees", with(face(), [](WatchMeasure& m) { m.turn = 5; }), Reason::onScreen},
        {"no nose measured", face(), Reason::onScreen},
        {"beside the screens anyway", with(face(), [](WatchMeasure& m) {
             m.yaw = 40;
             m.turn = -40;
         }),
         Reason::besideScreens},
    };
    for (const Case& c : cases) {
        const WatchVerdict verdict = Judging{}.of(c.m);
        EXPECT_EQ(verdict.reason, c.reason) << c.what << ": " << verdict.why().toStdString();
        ASSERT_TRUE(verdict.aim) << c.what;
    }
    const WatchVerdict byNose = Judging{}.of(with(face(), [](WatchMeasure& m) { m.turn = 40; }));
    EXPECT_EQ(byNose.why(), "head turned away (by the nose)");
    EXPECT_EQ(*byNose.aim, 0) << "the aim stays the yaw's";
}

TEST(WatchVerdict, AFocalLengthThatPlacesNoFaceIsGuessedAndAFaceOutOfReachLandsNowhere)
{
    struct Case {
        const char* what;
        double focal;
        bool looking;
    };
    // The first three values are replaced by the guess of 0.7, which gives 1 m. 1.7e308 is finite
    // and positive, so it is used as it is: 0.15 * 1.7e308 / 0.105 = 2.4e308 exceeds the largest
    // double, about 1.8e308, and becomes infinite.
    const Case cases[] = {
        {"infinite", std::numeric_limits<double>::infinity(), true},
        {"not a number", std::nan(""), true},
        {"negative", -1, true},
        {"so long the face stands infinitely far", 1.7e308, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A map without screens has a fallback area of its own, and an infinite distance has to
        // miss that as well as the real screens.
        for (const ScreenMap& map : {laptop(), ScreenMap{}}) {
            Judging judging;
            judging.focal = c.focal;
            judging.map = map;
            const WatchVerdict verdict = judging.of(face());
            EXPECT_EQ(verdict.looking, c.looking);
            if (c.looking) {
                EXPECT_NEAR(verdict.distance, 1, 1e-12);
            } else {
                EXPECT_FALSE(verdict.aim);
                EXPECT_EQ(verdict.reason, WatchVerdict::Reason::lookingAway);
            }
        }
    }
}

TEST(WatchVerdict, WithoutScreensABandUnderTheCameraCounts)
{
    Judging judging;
    // Having no screens is valid input, not an error. why() then has no name to put in and speaks
    // of the screen in general.
    judging.map = {};
    const WatchVerdict verdict = judging.of(face());
    EXPECT_TRUE(verdict.looking);
    EXPECT_EQ(verdict.why(), "on the screen");
}

TEST(WatchVerdict, AFarFaceIsJudgedOnWhatItsSizeCanTell)
{
    using Reason = WatchVerdict::Reason;
    // 3.5 m away (0.03 picture widths, 38 pixels on a 1280 camera) with eyes
    // of 7 pixels (or of 12 to 14), or 1 m away with eyes as small (a coarse
    // camera), or 3.5 m away with eyes of 20 pixels (a sharp one); each
    // looking into the camera unless the case changes it.
    const auto far = [](double eyePixels = 7) {
        WatchMeasure m = face(0.5, 0.03);
        // Set here because face() leaves the turn unmeasured, while the far cases with small eyes
        // let the nose lead.
        m.turn = 0;
        m.eyePixels = eyePixels;
        return m;
    };
    const auto near = [] {
        // The same small eyes at 1 m get no leniency, and neither do sharp eyes far away: it takes
        // distance and small eyes together.
        WatchMeasure m = face();
        m.turn = 0;
        m.eyePixels = 7;
        return m;
    };
    const auto head = [](WatchMeasure m, double yaw) {
        // Yaw and nose agree, so these cases depend on the head's angle and not on a dispute
        // between the two.
        m.yaw = yaw;
        m.turn = yaw;
        return m;
    };
    const WatchRules balanced = WatchRules::forSensitivity(WatchSensitivity::balanced);
    struct Case {
        const char* what;
        WatchMeasure m;
        const WatchRules& rules;
        bool walking;
        bool looking;
        Reason reason;
    };
    // Eye size decides which reading leads. With 7 pixels the nose does, and the yaw may differ by
    // 25 degrees but not by 75; with 14 pixels the yaw does, and the nose may differ by 20 but not
    // by 50. A head turned 17 degrees lands 3.5 * tan(17 degrees) = 1.07 m aside and still passes
    // thanks to the slack for unseen eyes; at 25 degrees it lands 1.63 m aside and fails. Walking,
    // even 14 degrees, or 0.87 m, is too much.
    const Case cases[] = {
        {"far: a pupil that scatters does not turn the look",
         with(far(), [](WatchMeasure& m) { m.pupil = 0.2; }), maximum, false, true, Reason::onScreen},
        {"far: the nose leads, a yaw 25 degrees off does not overrule the look",
         with(far(), [](WatchMeasure& m) { m.yaw = 25; }), balanced, false, true, Reason::onScreen},
        {"far: a yaw 75 degrees off does", with(far(), [](WatchMeasure& m) { m.yaw = 75; }), balanced, false, false,
         Reason::turnedAway},
        {"far on the left, seen from the side: a yaw of 55 degrees does",
         with(far(), [](WatchMeasure& m) { m.box.moveCenter({0.25, 0.5}); m.yaw = -55; }), maximum, false, false,
         Reason::turnedAway},
        {"far, eyes of 14 pixels: the yaw leads, a nose 20 degrees off does not overrule the look",
         with(far(14), [](WatchMeasure& m) { m.turn = 20; }), balanced, false, true, Reason::onScreen},
        {"far, eyes of 14 pixels: a nose 50 degrees off does",
         with(far(14), [](WatchMeasure& m) { m.turn = 50; }), balanced, false, false, Reason::turnedAwayByNose},
        {"far: small eyes tell no closed eyes",
         with(far(), [](WatchMeasure& m) { m.openness = 0.05; }), maximum, false, true, Reason::onScreen},
        {"far: eyes of 12 pixels do", with(far(12), [](WatchMeasure& m) { m.openness = 0.05; }), maximum, false,
         false, Reason::eyesClosed},
        {"far: the head turned 14 degrees, eyes at the camera", head(far(), 14), strict, false, true,
         Reason::onScreen},
        {"far: the head turned 40 degrees away", head(far(), 40), maximum, false, false, Reason::besideScreens},
        {"far: the head turned 17 degrees, under maximum", head(far(), 17), maximum, false, true, Reason::onScreen},
        {"far: the eyes' slack reaches 20 degrees at most", head(far(), 25), maximum, false, false,
         Reason::besideScreens},
        {"far: looking down at a phone", with(far(), [](WatchMeasure& m) { m.pitch = -40; }), maximum, false, false,
         Reason::headTilted},
        {"far, walking: the head turned 14 degrees", head(far(), 14), maximum, true, false, Reason::besideScreens},
        {"far, sharp eyes: the pupil counts",
         with(far(20), [](WatchMeasure& m) { m.pupil = 0.2; }), maximum, false, false, Reason::besideScreens},
        {"far, sharp eyes: the head turned 14 degrees", head(far(20), 14), strict, false, false,
         Reason::besideScreens},
        {"near, small eyes: the pupil counts",
         with(near(), [](WatchMeasure& m) { m.pupil = 0.2; }), maximum, false, false, Reason::besideScreens},
        {"near, small eyes: closed eyes count",
         with(near(), [](WatchMeasure& m) { m.openness = 0.05; }), maximum, false, false, Reason::eyesClosed},
        {"near, small eyes: the head turned 25 degrees", head(near(), 25), maximum, false, false,
         Reason::besideScreens},
    };
    for (const Case& c : cases) {
        const Judging judging{.rules = c.rules, .walking = c.walking};
        const WatchVerdict verdict = judging.of(c.m);
        EXPECT_EQ(verdict.looking, c.looking) << c.what;
        EXPECT_EQ(verdict.reason, c.reason) << c.what << ": " << verdict.why().toStdString();
    }
}

TEST(WatchVerdict, NeedsNoseFarOffAxisOrAtTheEdge)
{
    struct Case {
        const char* what;
        QRectF box;
        double focal;
        bool bodyOnly;
        bool needs;
    };
    // The limit is 30 degrees: a box centred at 0.9 is atan(0.4 / 0.7) = 29.7 degrees off. With
    // focal length 1, a centre at 0.905 is just 22 degrees off. An edge counts as touched within
    // 0.01 of it, and y grows upwards. The right-edge case needs focal length 1: at 0.7 its centre
    // would already be 32 degrees off and hide the edge rule.
    const Case cases[] = {
        {"in the middle", {0.45, 0.4, 0.1, 0.1}, 0, false, false},
        {"29.7 degrees off the axis", {0.875, 0.4, 0.05, 0.1}, 0, false, false},
        {"30.1 degrees off the axis", {0.88, 0.4, 0.05, 0.1}, 0, false, true},
        {"as far, with a longer focal length", {0.88, 0.4, 0.05, 0.1}, 1, false, false},
        {"touching the left edge", {0.009, 0.4, 0.1, 0.1}, 0, false, true},
        {"touching the right edge", {0.89, 0.4, 0.101, 0.1}, 1, false, true},
        {"touching the bottom", {0.45, 0.009, 0.1, 0.1}, 0, false, true},
        {"touching the top", {0.45, 0.891, 0.1, 0.1}, 0, false, true},
        {"a body-pose head at the edge", {0.0, 0.4, 0.1, 0.1}, 0, true, false},
    };
    for (const Case& c : cases) {
        WatchMeasure m;
        m.box = c.box;
        m.bodyOnly = c.bodyOnly;
        EXPECT_EQ(WatchVerdict::needsNose(m, c.focal), c.needs) << c.what;
    }
}

}  // namespace
