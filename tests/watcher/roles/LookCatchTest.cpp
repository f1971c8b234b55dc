/*
 * Checks the rules that turn a run of looking frames into a catch: how evidence grows and fades,
 * how much a face needs, and when the gate lets a catch through. Evidence and streak live in the
 * WatchTrack and carry over from one addEvidence call to the next, so the order of the calls in
 * the first test matters. The other rules are checked from plain arguments in tables.
 */
#include "watcher/roles/LookCatch.h"

#include "watcher/tracks/WatchTrack.h"

#include <QRectF>

#include <gtest/gtest.h>

namespace {

TEST(LookCatch, EvidenceGrowsFadesAtHalfRateAndIsCapped)
{
    WatchTrack track;
    EXPECT_TRUE(LookCatch::addEvidence(track, true, 0.1, 0.05)) << "the look's first frame";
    EXPECT_FALSE(LookCatch::addEvidence(track, true, 0.1, 0.05));
    EXPECT_NEAR(track.evidence, 0.2, 1e-12);
    EXPECT_EQ(track.lookStreak, 2);
    // A frame without a look also returns true, so true alone does not mean that a look has begun.
    // The loss is half the time step: 0.2 - 0.1 / 2 = 0.15.
    EXPECT_TRUE(LookCatch::addEvidence(track, false, 0.1, 0.05));
    EXPECT_NEAR(track.evidence, 0.15, 1e-12);
    EXPECT_EQ(track.lookStreak, 0);
    // Ten such frames would take 0.5 from the 0.15 left, so evidence has to stop at exactly 0 and
    // not go negative.
    for (int i = 0; i < 10; ++i)
        LookCatch::addEvidence(track, false, 0.1, 0.05);
    EXPECT_EQ(track.evidence, 0);
    for (int i = 0; i < 30; ++i)
        LookCatch::addEvidence(track, true, 0.1, 0.3);
    EXPECT_EQ(track.evidence, 1.2);

    // The rows fit four times the dwell with a floor of 0.6: 0.12 would give 0.48 and is raised,
    // 0.15 just meets the floor, 0.3 gives 1.2.
    const struct {
        double dwell, cap;
    } caps[] = {{0.05, 0.6}, {0.12, 0.6}, {0.15, 0.6}, {0.3, 1.2}};
    for (const auto& c : caps)
        EXPECT_EQ(LookCatch::cap(c.dwell), c.cap) << c.dwell;
}

TEST(LookCatch, NeededEvidence)
{
    // Tight asks for at least 0.25 and walking for at least 0.3, but tight wins when both hold. A
    // longer dwell is never shortened: 0.4 stays 0.4.
    const struct {
        double dwell;
        bool tight, walking;
        double needed;
    } cases[] = {{0.05, false, false, 0.05}, {0.05, true, false, 0.25}, {0.05, false, true, 0.3},
                 {0.05, true, true, 0.25},   {0.3, true, false, 0.3},   {0.3, false, true, 0.3},
                 {0.4, true, true, 0.4}};
    for (const auto& c : cases)
        EXPECT_EQ(LookCatch::needed(c.dwell, c.tight, c.walking), c.needed) << c.dwell << c.tight << c.walking;
}

TEST(LookCatch, Gate)
{
    const QRectF middle(0.4, 0.4, 0.1, 0.13);
    // Edges count within 0.01 of the picture's border: a box from 0.891 to 0.991 is held, one
    // starting at 0.01 is not. The y axis grows upwards, hence bottomEdge at 0.005. Edge, size and
    // nose doubts end with the first frame; newOnWalkway holds regardless.
    const struct {
        const char* name;
        bool looking, newOnWalkway;
        QRectF box;
        bool needsNose, hasTurn, firstFrame;
        bool open;
    } cases[] = {
        {"looking", true, false, middle, false, false, true, true},
        {"notLooking", false, false, middle, false, false, false, false},
        {"newOnWalkway", true, true, middle, false, false, false, false},
        {"leftEdgeFirstFrame", true, false, QRectF(0.009, 0.4, 0.1, 0.1), false, false, true, false},
        {"leftEdgeLater", true, false, QRectF(0.009, 0.4, 0.1, 0.1), false, false, false, true},
        {"justInside", true, false, QRectF(0.01, 0.01, 0.1, 0.1), false, false, true, true},
        {"rightEdge", true, false, QRectF(0.891, 0.4, 0.1, 0.1), false, false, true, false},
        {"bottomEdge", true, false, QRectF(0.4, 0.005, 0.1, 0.1), false, false, true, false},
        {"topEdge", true, false, QRectF(0.4, 0.891, 0.1, 0.1), false, false, true, false},
        {"tinyFirstFrame", true, false, QRectF(0.4, 0.4, 0.021, 0.03), false, false, true, false},
        {"tinyWithNoseStillWaits", true, false, QRectF(0.4, 0.4, 0.021, 0.03), true, true, true, false},
        {"tinyLater", true, false, QRectF(0.4, 0.4, 0.021, 0.03), false, false, false, true},
        {"needsNoseWithoutTurn", true, false, middle, true, false, true, false},
        {"needsNoseWithTurn", true, false, middle, true, true, true, true},
        {"needsNoseLater", true, false, middle, true, false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookCatch::gateOpen(c.looking, c.newOnWalkway, c.box, c.needsNose, c.hasTurn, c.firstFrame), c.open)
            << c.name;
}

}  // namespace
