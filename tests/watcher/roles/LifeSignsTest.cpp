/*
 * Checks which changes between a track's anchor and the current measure count as a sign of life: a
 * move, a turn of the head or a blink. LifeSigns::notice returns whether there was one, and on a
 * sign it moves the anchor and restarts stillSince. It also keeps the running usual openness that
 * blinks are measured against. The table tries values on both sides of each limit; the two tests
 * after it cover what builds up over several calls.
 */
#include "watcher/roles/LifeSigns.h"

#include "RolesWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A face 0.1 wide at rest at (0.5, 0.5) with its head straight, first seen
// 5 s ago, its eyes usually 0.3 open; each case changes this frame's measure.
struct SignCase {
    const char* name;
    std::function<void(WatchMeasure&, WatchTrack&)> change;
    bool sign;
};

void PrintTo(const SignCase& c, std::ostream* out) { *out << c.name; }

WatchMeasure resting()
{
    WatchMeasure m;
    m.box = QRectF(0.45, 0.45, 0.1, 0.1);
    m.yaw = 0;
    m.pitch = 0;
    m.openness = 0.3;
    return m;
}

class LifeSignsTable : public ::testing::TestWithParam<SignCase> {};

TEST_P(LifeSignsTable, TellMovesTurnsAndBlinks)
{
    const SignCase& c = GetParam();
    WatchMeasure m = resting();
    WatchTrack track = WatchTrack::make(1, m, 95);
    // Set by hand because no earlier notice has run on this track, and without a usual openness no
    // blink can be told.
    track.usualOpenness = 0.3;
    c.change(m, track);
    // Copied after the change, since some cases move the anchor themselves and a frame without a
    // sign must leave it there.
    const QPointF anchor = track.anchor;

    EXPECT_EQ(LifeSigns::notice(track, m, 100), c.sign);
    EXPECT_EQ(track.showedLife, c.sign);
    // 95 is when the track was made; a sign restarts the stillness at the current time, 100.
    EXPECT_EQ(track.stillSince, c.sign ? 100 : 95);
    EXPECT_EQ(track.anchor, c.sign ? m.box.center() : anchor);
}

// The track was made before the case runs, so its anchor stays behind and dx is the distance
// moved.
void moveBy(WatchMeasure& m, double dx) { m.box.translate(dx, 0); }

INSTANTIATE_TEST_SUITE_P(
    Table, LifeSignsTable,
    ::testing::Values(
        SignCase{"still", [](WatchMeasure&, WatchTrack&) {}, false},
        SignCase{"movesATenthOfItsWidth", [](WatchMeasure& m, WatchTrack&) { moveBy(m, 0.0101); }, true},
        SignCase{"driftsLess", [](WatchMeasure& m, WatchTrack&) { moveBy(m, 0.0099); }, false},
        SignCase{"tinyFaceMovesPastTheFloor",
                 [](WatchMeasure& m, WatchTrack& t) {
                     m.box = QRectF(0.5, 0.5, 0.02, 0.02);
                     // The box's centre is at 0.51, so this is a move of 0.003, just enough.
                     t.anchor = QPointF(0.507, 0.51);
                 },
                 true},
        SignCase{"tinyFaceWithinTheFloor",
                 [](WatchMeasure& m, WatchTrack& t) {
                     m.box = QRectF(0.5, 0.5, 0.02, 0.02);
                     // A move of 0.0025 is more than a tenth of the width, 0.002, but a face this
                     // small is held to the higher floor.
                     t.anchor = QPointF(0.5125, 0.51);
                 },
                 false},
        SignCase{"turnsOver3Degrees", [](WatchMeasure& m, WatchTrack&) { m.yaw = -3.1; }, true},
        SignCase{"turnsLess", [](WatchMeasure& m, WatchTrack&) { m.yaw = 2.9; }, false},
        SignCase{"yawWaversWhileTheNoseStaysPut",
                 [](WatchMeasure& m, WatchTrack& t) {
                     t.anchorTurn = -20;
                     // The yaw went 3.5 one way while turn went 2.5 the other, so the yaw alone is
                     // not believed.
                     m.turn = -17.5;
                     m.yaw = -3.5;
                 },
                 false},
        SignCase{"yawAndNoseTurnTogether",
                 [](WatchMeasure& m, WatchTrack& t) {
                     t.anchorTurn = -20;
                     // Here both went by -3.5, which confirms the turn.
                     m.turn = -23.5;
                     m.yaw = -3.5;
                 },
                 true},
        SignCase{"yawTurnsWhereTheNoseWasNotSeen",
                 [](WatchMeasure& m, WatchTrack&) {
                     m.turn = -20;
                     m.yaw = -3.5;
                 },
                 true},
        SignCase{"noseTurnsWithoutAYaw",
                 [](WatchMeasure& m, WatchTrack&) {
                     m.yaw.reset();
                     // With no yaw to go by, turn counts on its own.
                     m.turn = 4;
                 },
                 true},
        SignCase{"blinks", [](WatchMeasure& m, WatchTrack&) { m.openness = 0.16; }, true},
        SignCase{"narrowsLessThanABlink", [](WatchMeasure& m, WatchTrack&) { m.openness = 0.17; }, false},
        SignCase{"eyesUsuallyTooNarrowToBlink",
                 [](WatchMeasure& m, WatchTrack& t) {
                     // From so narrow a usual openness even a drop to 0.01 is no blink.
                     t.usualOpenness = 0.17;
                     m.openness = 0.01;
                 },
                 false},
        SignCase{"firstOpennessIsNoBlink",
                 [](WatchMeasure& m, WatchTrack& t) {
                     t.usualOpenness.reset();
                     m.openness = 0.01;
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LifeSigns, UsualOpennessFollowsTheEyesSlowly)
{
    WatchMeasure m = resting();
    WatchTrack track = WatchTrack::make(1, m, 0);
    m.openness = 0.2;
    LifeSigns::notice(track, m, 0.1);
    // The first openness seen is taken whole; the 0.3 given to make was not stored, or this would
    // not be 0.2.
    EXPECT_EQ(track.usualOpenness, 0.2);
    m.openness = 0.3;
    LifeSigns::notice(track, m, 0.2);
    // Each later one counts for a tenth: 0.9 × 0.2 + 0.1 × 0.3 = 0.21.
    EXPECT_NEAR(*track.usualOpenness, 0.21, 1e-12);
    m.openness.reset();
    LifeSigns::notice(track, m, 0.3);
    EXPECT_NEAR(*track.usualOpenness, 0.21, 1e-12) << "no openness, no change";
}

TEST(LifeSigns, ASignInTheFirstSecondIsNotYetLife)
{
    WatchMeasure m = resting();
    WatchTrack track = WatchTrack::make(1, m, 10);
    m.yaw = 10;
    EXPECT_TRUE(LifeSigns::notice(track, m, 11));
    EXPECT_FALSE(track.showedLife) << "exactly 1 s after first seen";
    // The anchor moves even when the sign comes too early for showedLife, so the next sign needs a
    // fresh turn, here from 10 to 20.
    EXPECT_EQ(track.anchorYaw, 10);
    m.yaw = 20;
    EXPECT_TRUE(LifeSigns::notice(track, m, 11.1));
    EXPECT_TRUE(track.showedLife);
}

}  // namespace
