/*
 * Checks that a scripted actor yields the measures its keyframes and jitter call for. Each test
 * writes an actor as JSON, has SceneReader parse it, and asks SceneActor for measures at chosen
 * times. Jitter comes from a seeded generator that moves on with the calls to measure, so two
 * actors agree only while they are asked the same things in the same order.
 */
#include "watcher/scenes/runner/SceneActor.h"
#include "watcher/scenes/runner/script/SceneReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Wraps one actor in a complete script. The expectation only fills its place in the script: these
// tests read the actors and do not play the scene.
SceneScript withActor(const QString& actor)
{
    return SceneReader::read(QStringLiteral(R"({"actors": [%1], "expectations": [{"expect": "blur", "never": true}]})")
                                 .arg(actor)
                                 .toUtf8(),
                             QStringLiteral("s.json"));
}

}  // namespace

TEST(SceneActor, MovesLinearlyBetweenKeyframesAndIsOnlyThereBetweenTheFirstAndTheLast)
{
    // A field is interpolated between the keyframes that set it, passing over those that do not: x
    // runs from 0.6 at 3 s to 1.2 at 6 s, so it is 0.7 at 3.5 s. The turn is first set at 3 s;
    // until then it follows the yaw, and afterwards it holds at 10.
    const SceneScript script = withActor(QStringLiteral(
        R"({"name": "a", "keys": [{"t": 1, "x": 0.2, "y": 0.5, "w": 0.1, "yaw": 40},
                                  {"t": 3, "x": 0.6, "yaw": 0, "turn": 10, "openness": 0.05},
                                  {"t": 4, "hidden": true}, {"t": 5}, {"t": 6, "x": 1.2}]})"));
    // The actor keeps a reference to its part of the script, so `script` has to outlive it.
    SceneActor actor(script.actors[0]);
    struct Case {
        double t;
        std::optional<double> x;  // none: out of view
        double yaw;
        double turn;
    };
    const Case cases[] = {
        {0.9, {}, 0, 0},    {1, 0.2, 40, 40},   {2, 0.4, 20, 20},
        {3, 0.6, 0, 10},    {3.5, 0.7, 0, 10},  {4.5, {}, 0, 0},
        // Centre past the picture's right edge (x 1.0 at 5 s): out of view.
        {5, {}, 0, 0},      {6.1, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto m = actor.measure(c.t, 0.7);
        ASSERT_EQ(m.has_value(), c.x.has_value()) << c.t;
        if (!m)
            continue;
        EXPECT_NEAR(m->box.center().x(), *c.x, 1e-9) << c.t;
        EXPECT_NEAR(m->box.width(), 0.1, 1e-9);
        EXPECT_NEAR(m->box.height(), 0.13, 1e-9);
        EXPECT_NEAR(*m->yaw, c.yaw, 1e-9) << c.t;
        EXPECT_NEAR(*m->turn, c.turn, 1e-9) << c.t;
    }
    // At 2 s the keyframe with 0.05 is still ahead. A field with no earlier keyframe counts as
    // unset and does not blend toward the later value.
    EXPECT_NEAR(*actor.measure(2, 0.7)->openness, 0.3, 1e-9) << "open eyes until a keyframe says otherwise";
    EXPECT_NEAR(*actor.measure(3, 0.7)->openness, 0.05, 1e-9);
}

TEST(SceneActor, ADistanceGivesTheWidthTheWatchersEstimateReadsBack)
{
    const SceneScript script =
        withActor(QStringLiteral(R"({"name": "a", "keys": [{"t": 0, "x": 0.8, "y": 0.5, "distance": 2}]})"));
    SceneActor actor(script.actors[0]);
    const double f = 0.714;
    const WatchMeasure m = *actor.measure(0, f);
    // The actor's width formula solved for the distance. At x 0.8 the cosine matters: it widens
    // the face from about 0.0536 to 0.0581, and leaving it out on one side would miss the 2 m.
    const double back = 0.15 * f / m.box.width() / std::cos(std::atan((m.box.center().x() - 0.5) / f));
    EXPECT_NEAR(back, 2, 1e-9);
}

TEST(SceneActor, HeadsCarryNoFaceAngles)
{
    const SceneScript script = withActor(
        QStringLiteral(R"({"name": "a", "kind": "head", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1, "turn": 5}]})"));
    const WatchMeasure m = *SceneActor(script.actors[0]).measure(0, 0.7);
    EXPECT_TRUE(m.bodyOnly);
    // For a head this is copied from the script, which does not set it here.
    EXPECT_FALSE(m.bothEyes);
    EXPECT_FALSE(m.yaw);
    EXPECT_FALSE(m.pitch);
    EXPECT_FALSE(m.openness);
    EXPECT_EQ(m.turn, 5.0);
}

TEST(SceneActor, JitterIsBoundedAndTheSameOnEveryRun)
{
    const SceneScript script = withActor(QStringLiteral(
        R"({"name": "a", "jitter": {"seed": 9, "box": 0.01, "angle": 3}, "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.1}]})"));
    // Each actor owns a generator started from the same seed, so equal calls draw equal numbers.
    SceneActor first(script.actors[0]);
    SceneActor second(script.actors[0]);
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        const WatchMeasure a = *first.measure(0, 0.7);
        const WatchMeasure b = *second.measure(0, 0.7);
        EXPECT_EQ(a.box, b.box);
        EXPECT_EQ(a.yaw, b.yaw);
        EXPECT_LE(std::abs(a.box.center().x() - 0.5), 0.01 + 1e-12);
        EXPECT_LE(std::abs(*a.yaw), 3 + 1e-12);
        // The bounds above would also hold with no jitter at all; this shows that some was
        // applied.
        moved = moved || a.box.center().x() != 0.5;
    }
    EXPECT_TRUE(moved);
}

TEST(SceneActor, SmallFaceJitterMovesEachReadingOnItsOwnWithinItsBounds)
{
    const SceneScript script = withActor(QStringLiteral(
        R"({"name": "a", "jitter": {"seed": 4, "width": 0.1, "turn": 8, "pupil": 0.05, "missed": 0.2},
            "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": 0.08, "yaw": 5, "pupil": 0}]})"));
    SceneActor first(script.actors[0]);
    SceneActor second(script.actors[0]);
    int missed = 0;
    double widest = 0, narrowest = 1;
    for (int i = 0; i < 200; ++i) {
        const auto a = first.measure(0, 0.7);
        const auto b = second.measure(0, 0.7);
        // A miss returns before the other draws, so both actors must miss in the same round or
        // their later readings would drift apart.
        ASSERT_EQ(bool(a), bool(b));
        if (!a) {
            ++missed;
            continue;
        }
        EXPECT_EQ(a->box, b->box);
        EXPECT_EQ(a->turn, b->turn);
        EXPECT_NEAR(a->box.center().x(), 0.5, 1e-12) << "the centre stays";
        EXPECT_NEAR(a->box.height() / a->box.width(), 1.3, 1e-9) << "the shape stays";
        widest = std::max(widest, a->box.width());
        narrowest = std::min(narrowest, a->box.width());
        EXPECT_EQ(a->yaw, 5.0) << "no angle jitter asked";
        EXPECT_LE(std::abs(*a->turn - 5), 8 + 1e-12);
        // Even the narrowest box, 0.072 * 1280 * 0.18 = 16.6 pixels of eye, stays above the 13 a
        // pupil needs, so the value is there to read.
        EXPECT_LE(std::abs(*a->pupil), 0.05 + 1e-12);
    }
    // A width jitter of 0.1 scales 0.08 by 0.9 to 1.1, hence 0.072 to 0.088.
    EXPECT_LE(widest, 0.088 + 1e-12);
    EXPECT_GE(narrowest, 0.072 - 1e-12);
    EXPECT_GT(widest - narrowest, 0.01);
    // A rate of 0.2 over 200 rounds means about 40 misses; the wide range allows for chance, and
    // the fixed seed makes the count repeat.
    EXPECT_GT(missed, 20);
    EXPECT_LT(missed, 60);
}

TEST(SceneActor, SmallEyesGiveNoPupilAndTinyOnesNoOpenness)
{
    // Eyes are 0.18 of the face's width: 102 pixels give eyes of 18, 64 of
    // 11.5, 38 of 6.9.
    struct Case {
        double width;
        bool openness, pupil;
    };
    // The middle row lies between the two limits: 11.5 pixels are enough for openness, which needs
    // 8, but not for a pupil, which needs 13.
    for (const Case& c : {Case{0.08, true, true}, Case{0.05, true, false}, Case{0.03, false, false}}) {
        const SceneScript script = withActor(QStringLiteral(
            R"({"name": "a", "keys": [{"t": 0, "x": 0.5, "y": 0.5, "w": %1, "pupil": 0.1}]})").arg(c.width));
        const WatchMeasure m = *SceneActor(script.actors[0]).measure(0, 0.7);
        EXPECT_EQ(bool(m.openness), c.openness) << c.width;
        EXPECT_EQ(bool(m.eyes), c.openness) << c.width;
        EXPECT_EQ(bool(m.pupil), c.pupil) << c.width;
    }
}
