/*
 * Pins how a face's floor speed, heading, distance and walking state are read from its trail in
 * the picture. The helpers run a pinhole camera forwards, from a floor position to a picture x and
 * a face width, and the tested code has to turn these back into metres. Some tests call speedOf
 * and motion on a finished trail; others go through follow, which also writes to the track and the
 * heat maps. Each case there starts with its own track and maps, because leftovers would change
 * its result.
 */
#include "watcher/tracks/WatchMotion.h"

#include "watcher/tracks/FaceRange.h"
#include "watcher/tracks/WatchHeatMaps.h"
#include "watcher/tracks/WatchTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Counted in picture widths: at 1.0 a face on the axis 2 m away is 0.15 / 2 = 0.075 wide. Trails
// built with this value have to be read back with it too, or the distances come out scaled.
constexpr double kFocal = 1.0;

// Where a face 0.15 m wide appears when it stands `across` metres beside the
// camera's axis (toward the picture's right) and `away` metres in front.
struct Seen {
    double x;
    double width;
};

Seen seenAt(double across, double away)
{
    // Off the axis a flat picture stretches the face by 1 / cos(angle). At 1 m across and 2 m away
    // the angle is 26.6 degrees, so the width is 0.15 / (2 * 0.894) = 0.084 instead of 0.075.
    const double angle = std::atan(across / away);
    return {0.5 + kFocal * across / away, 0.15 * kFocal / (away * std::cos(angle))};
}

QRectF boxAt(double across, double away)
{
    const Seen s = seenAt(across, away);
    return {s.x - s.width / 2, 0.5 - s.width / 2, s.width, s.width};
}

// A track whose trail runs from one floor position to another over `seconds`,
// one entry every 0.1 s.
WatchTrack walking(double fromAcross, double fromAway, double toAcross, double toAway, double seconds,
                   double start = 10)
{
    WatchTrack track;
    track.firstSeen = start - 5;
    // Rounded, because a quotient such as 0.3 / 0.1 falls just below 3 and would lose a step if
    // cut off. Both ends get an entry, so 0.5 s gives 6. Durations that round to 0 steps are not
    // allowed: f would be 0 / 0.
    const int steps = int(std::lround(seconds / 0.1));
    for (int i = 0; i <= steps; ++i) {
        const double f = double(i) / steps;
        const double t = start + i * 0.1;
        const QRectF box = boxAt(fromAcross + f * (toAcross - fromAcross), fromAway + f * (toAway - fromAway));
        track.trail.push_back({t, box.center(), box.width()});
    }
    return track;
}

TEST(WatchMotion, SpeedOfTheBoxInWidthsPerSecond)
{
    struct Case {
        const char* what;
        std::vector<WatchTrack::TrailPoint> trail;
        double speed;
    };
    // The speed is the distance from the first to the last entry, divided by the mean width and
    // the time: 0.1 / 0.1 / 0.2 = 5, and 0.1 / ((0.05 + 0.15) / 2) / 0.25 = 4. The second of these
    // moves in y, so both directions count.
    const Case cases[] = {
        {"no trail", {}, 0},
        {"one entry", {{1, {0.5, 0.5}, 0.1}}, 0},
        {"under 0.15 s", {{1, {0.4, 0.5}, 0.1}, {1.1, {0.5, 0.5}, 0.1}}, 0},
        {"0.1 across in 0.2 s, 0.1 wide", {{1, {0.4, 0.5}, 0.1}, {1.1, {0.4, 0.5}, 0.1}, {1.2, {0.5, 0.5}, 0.1}}, 5},
        {"widths averaged over the trail", {{1, {0.4, 0.5}, 0.05}, {1.25, {0.4, 0.6}, 0.15}}, 4},
        {"a width of 0 counts as 0.01", {{1, {0.4, 0.5}, 0}, {1.5, {0.41, 0.5}, 0}}, 2},
    };
    for (const Case& c : cases) {
        WatchTrack track;
        track.trail = c.trail;
        EXPECT_NEAR(WatchMotion::speedOf(track), c.speed, 1e-9) << c.what;
    }
}

TEST(WatchMotion, MotionNeedsThreeEntriesOver03Seconds)
{
    WatchTrack two = walking(-1, 2, 1, 2, 0.1);
    ASSERT_EQ(two.trail.size(), 2u);
    // Puts the two entries 1 s apart, so the time suffices and the missing third entry alone gives
    // the zero. The trail below is the reverse: three entries, but too short a time.
    two.trail[1].t = 11;
    const WatchMotion::Movement none = WatchMotion::motion(two, kFocal);
    EXPECT_EQ(none.speed, 0);
    EXPECT_EQ(none.heading, 0);
    const WatchTrack short_ = walking(-1, 2, 1, 2, 0.2);
    EXPECT_EQ(WatchMotion::motion(short_, kFocal).speed, 0) << "0.2 s of trail";
}

TEST(WatchMotion, SpeedAndHeadingOnTheFloor)
{
    // Six entries over 0.5 s: the first two and the last two are averaged,
    // 0.4 s apart.
    struct Case {
        const char* what;
        WatchTrack track;
        // Metres per second, and radians with 0 toward the camera. Coming from 3 m to 2.5 m, the
        // averaged ends are 2.95 m and 2.55 m, so 0.4 m in 0.4 s makes 1 m/s.
        double speed, heading;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"straight toward the camera", walking(0, 3, 0, 2.5, 0.5), 1, 0},
        {"straight away from it", walking(0, 2.5, 0, 3, 0.5), 1, pi},
        {"across toward larger picture x", walking(-0.5, 2, 0.5, 2, 0.5), 2, pi / 2},
        {"across toward smaller picture x", walking(0.25, 2, -0.25, 2, 0.5), 1, -pi / 2},
    };
    for (const Case& c : cases) {
        const WatchMotion::Movement movement = WatchMotion::motion(c.track, kFocal);
        EXPECT_NEAR(movement.speed, c.speed, 1e-9) << c.what;
        EXPECT_NEAR(movement.heading, c.heading, 1e-9) << c.what;
    }
}

// A trail of a face 4 m away, seen every 0.05 s for 0.6 s, whose width
// reads the distance `wrong` metres too far or too near as the table says
// for each reading in turn, while the face moves `across` metres sideways.
WatchTrack jumpy(const std::vector<double>& wrong, double across = 0, double start = 10)
{
    WatchTrack track;
    track.firstSeen = start - 5;
    const size_t n = 13;
    for (size_t i = 0; i < n; ++i) {
        const double f = double(i) / double(n - 1);
        const double at = -across / 2 + f * across;
        const Seen truth = seenAt(at, 4);
        // The error goes into the width alone; x keeps its true place. Reading 0.4 m too far
        // shrinks the width to 4 / 4.4 = 0.91 of the true one, 0.3 m too near widens it to 4 / 3.7
        // = 1.08. A table shorter than 13 repeats; an empty one would make the index divide by
        // zero.
        const double width = truth.width * 4 / (4 + wrong[i % wrong.size()]);
        track.trail.push_back({start + 0.05 * double(i), {truth.x, 0.55}, width});
    }
    return track;
}

TEST(WatchMotion, AWidthThatJumpsIsNoWalk)
{
    // Distances read from a small face's width jump by up to 0.7 m from
    // reading to reading (a 32 to 60 pixel face 4 m away); someone standing
    // there never walks, someone crossing the picture still does.
    struct Case {
        const char* what;
        std::vector<double> wrong;
        double across;
        bool walking;
    };
    const std::vector<double> alternating = {-0.3, 0.4};
    const std::vector<double> scattered = {0.1, -0.3, 0.4, 0, -0.2, 0.3, 0.2, -0.1, 0.4, -0.3, 0, 0.1, -0.2};
    // Taken from first to last entry this would be 0.7 m in 0.6 s, about 1.2 m/s, though the face
    // stands still. A single step does not cancel out in an average the way alternating errors do.
    const std::vector<double> steppingAway = {-0.3, -0.3, -0.3, -0.3, -0.3, -0.3, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4};
    const std::vector<double> steppingNear = {0.4, 0.4, 0.4, 0.4, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3};
    const Case cases[] = {
        {"alternating", alternating, 0, false},
        {"scattered", scattered, 0, false},
        {"one jump away in the middle", steppingAway, 0, false},
        {"one jump near a third in", steppingNear, 0, false},
        {"crossing at 1 m/s, alternating", alternating, 0.6, true},
        {"crossing at 1 m/s, scattered", scattered, 0.6, true},
    };
    for (const Case& c : cases) {
        // Followed pass after pass, the trail sliding on.
        WatchTrack track;
        track.firstSeen = 5;
        WatchHeatMaps heat;
        const WatchTrack whole = jumpy(c.wrong, c.across, 10);
        bool everWalking = false;
        bool lastWalking = false;
        for (size_t i = 0; i < whole.trail.size(); ++i) {
            const WatchTrack::TrailPoint& p = whole.trail[i];
            track.trail.push_back(p);
            const QRectF box(p.c.x() - p.w / 2, 0.5, p.w, p.w);
            lastWalking = WatchMotion::follow(track, box, p.t, 0.05, kFocal, heat).walking;
            everWalking = everWalking || lastWalking;
        }
        // Someone crossing cannot be recognised in the first passes, while the trail is too short,
        // so the last pass decides. For someone standing, one walking pass is already a failure.
        if (c.walking)
            EXPECT_TRUE(lastWalking) << c.what;
        else
            EXPECT_FALSE(everWalking) << c.what;
    }
}

TEST(WatchMotion, AStandingFacesJumpyWidthGivesNoSpeed)
{
    const WatchTrack standing = jumpy({-0.3, 0.4, 0.1, -0.2});
    EXPECT_LT(WatchMotion::motion(standing, kFocal).speed, 0.3);
    const WatchTrack crossing = jumpy({-0.3, 0.4, 0.1, -0.2}, 0.6);
    EXPECT_NEAR(WatchMotion::motion(crossing, kFocal).speed, 1, 0.15) << "0.6 m in 0.6 s";
    EXPECT_NEAR(WatchMotion::motion(crossing, kFocal).heading, std::numbers::pi / 2, 0.2);
}

TEST(WatchMotion, DistanceIsTheVerdictsEstimate)
{
    WatchTrack track;
    WatchHeatMaps heat;
    const QRectF box = boxAt(1, 2);
    const WatchMotion motion = WatchMotion::follow(track, box, 10, 0.04, kFocal, heat);
    // The distance runs along the camera's axis: this face is 2.24 m away in a straight line, yet
    // 2 is expected.
    EXPECT_NEAR(motion.distance, 2, 1e-9);
    EXPECT_NEAR(motion.distance, FaceRange::of(box.center().x(), box.width(), kFocal).distance, 1e-12);
    WatchHeatMaps other;
    WatchTrack again;
    const WatchMotion guessed = WatchMotion::follow(again, QRectF(0.4475, 0.4, 0.105, 0.1), 10, 0.04, 0, other);
    EXPECT_NEAR(guessed.distance, 1, 1e-9) << "focal 0.7 while unknown: a face 0.105 wide is 1 m away";
}

TEST(WatchMotion, WalkingTheHeadingAndTheHeatMaps)
{
    struct Case {
        const char* what;
        WatchTrack track;
        // Walking has a memory. 0.6 m/s starts it; 0.4 m/s just keeps it up when lastMoving is
        // recent: 0.6 s ago (9.9) is enough, 0.9 s ago (9.6) is not. The slower speed does not
        // renew lastMoving, so a slow drift cannot prolong itself.
        double lastMoving;
        double boxWidth;
        bool walking;
        bool heading;
        bool traffic, presence;
        bool markedMoving;
    };
    // Trails end at t = 10.5; `now` is 10.5.
    WatchTrack fastAcross;
    // Two entries are too few for motion, so walking comes from the box alone: 0.2 across, 0.1
    // wide, in 0.2 s is 10 widths per second.
    fastAcross.trail = {{10.3, {0.4, 0.5}, 0.1}, {10.5, {0.6, 0.5}, 0.1}};
    const Case cases[] = {
        {"standing", walking(0, 2, 0, 2, 0.5), WatchTrack::never, 0.07, false, false, false, true, false},
        {"walking at 0.6 m/s, 2 m away", walking(0, 2.3, 0, 2.0, 0.5), WatchTrack::never, 0.07, true, true, false,
         false, true},
        {"walking at 1 m/s, 1 m away: no heading", walking(0, 1.5, 0, 1.0, 0.5), WatchTrack::never, 0.15, true, false,
         true, false, true},
        {"walking at 1 m/s, 1.25 m away", walking(0, 1.75, 0, 1.25, 0.5), WatchTrack::never, 0.12, true, true, true,
         false, true},
        {"slowing to 0.4 m/s just after walking", walking(0, 2.2, 0, 2.0, 0.5), 9.9, 0.07, true, true, false, false,
         false},
        {"0.4 m/s, walking long ago", walking(0, 2.2, 0, 2.0, 0.5), 9.6, 0.07, false, false, false, true, false},
        {"0.2 m/s just after walking", walking(0, 2.1, 0, 2.0, 0.5), 10.4, 0.07, false, false, false, true, false},
        {"the box crossing the picture fast", fastAcross, WatchTrack::never, 0.07, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        WatchTrack track = c.track;
        track.lastMoving = c.lastMoving;
        WatchHeatMaps heat;
        // The distance comes from this box, not from the trail: 0.15 wide is 1 m away, where the
        // heading is withheld, and 0.12 is 1.25 m, where it is given.
        const QRectF box(0.5 - c.boxWidth / 2, 0.45, c.boxWidth, 0.1);
        const int cell = WatchHeatMaps::cellOf(box.center());
        const WatchMotion motion = WatchMotion::follow(track, box, 10.5, 0.04, kFocal, heat);
        EXPECT_EQ(motion.walking, c.walking) << c.what;
        EXPECT_EQ(bool(motion.heading), c.heading) << c.what;
        if (motion.heading) {
            EXPECT_EQ(*motion.heading, motion.movement.heading) << c.what;
        }
        EXPECT_EQ(heat.traffic[size_t(cell)], c.traffic ? 0.04 : 0) << c.what;
        EXPECT_EQ(heat.presence[size_t(cell)], c.presence ? 0.04 : 0) << c.what;
        EXPECT_EQ(track.lastMoving, c.markedMoving ? 10.5 : c.lastMoving) << c.what;
    }
}

TEST(WatchMotion, BusySpotsAndNewFacesOnAWalkway)
{
    // A standing face, 0.07 wide (about 2.14 m away) unless said otherwise;
    // the heat maps hold seconds in the cell to its left.
    struct Case {
        const char* what;
        double width;
        double presence, traffic;
        double firstSeen;
        bool tight, newOnWalkway;
    };
    // The limits lie between 10 and 60 s of presence and between 0.5 and 1 s of traffic. A face
    // 0.1 wide is 1.5 m away, too near for a busy spot to matter. First seen at 10.3, a face is
    // 0.2 s old and still new.
    const Case cases[] = {
        {"a quiet spot", 0.07, 10, 0.5, 10, false, false},
        {"people usually stay here", 0.07, 60, 0, 10, true, false},
        {"people usually pass here", 0.07, 0, 1, 10, true, false},
        {"a busy spot, but near", 0.1, 60, 1, 10, false, false},
        {"new on the walkway", 0.07, 0, 1, 10.3, true, true},
        {"on the walkway for 0.3 s", 0.07, 0, 1, 10.2, true, false},
        {"new on the walkway but 1 m away", 0.15, 0, 1, 10.3, false, false},
    };
    for (const Case& c : cases) {
        WatchTrack track;
        track.firstSeen = c.firstSeen;
        WatchHeatMaps heat;
        const QRectF box(0.5 - c.width / 2, 0.45, c.width, 0.1);
        const int cell = WatchHeatMaps::cellOf(box.center());
        // The face's own cell stays empty, so a result here shows that neighbouring cells count.
        // Subtracting 1 gives the left neighbour because the face is in the middle of the picture,
        // away from the start of a row.
        heat.presence[size_t(cell - 1)] = c.presence;
        heat.traffic[size_t(cell - 1)] = c.traffic;
        const WatchMotion motion = WatchMotion::follow(track, box, 10.5, 0.04, kFocal, heat);
        EXPECT_EQ(motion.tight, c.tight) << c.what;
        EXPECT_EQ(motion.newOnWalkway, c.newOnWalkway) << c.what;
    }
}

}  // namespace
