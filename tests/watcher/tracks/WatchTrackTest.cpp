/*
 * Covers two track steps that keep limits: timeStep clamps the time since the last update to
 * between 0.005 and 0.15 s, and extendTrail drops old entries while adding a new one.
 */
#include "watcher/tracks/WatchTrack.h"

#include "watcher/scene/WatchMeasure.h"

#include <gtest/gtest.h>

namespace {

TEST(WatchTrack, TimeStepIsKeptWithinAFrameRange)
{
    struct Case {
        double since;
        double step;
    };
    const Case cases[] = {{0.04, 0.04}, {0.001, 0.005}, {0.15, 0.15}, {3, 0.15}, {-1, 0.005}};
    for (const Case& c : cases) {
        WatchTrack t;
        t.lastUpdate = 10;
        EXPECT_NEAR(t.timeStep(10 + c.since), c.step, 1e-12) << c.since;
        // lastUpdate takes the real time even when the step was clamped or time ran backwards, so
        // one odd gap does not carry into the next step.
        EXPECT_EQ(t.lastUpdate, 10 + c.since);
    }
    WatchMeasure m;
    m.box = QRectF(0.4, 0.4, 0.1, 0.1);
    WatchTrack fresh = WatchTrack::make(1, m, 5);
    EXPECT_NEAR(fresh.timeStep(5), 1.0 / 30, 1e-12) << "a new track's first step is a frame";
}

TEST(WatchTrack, TrailKeepsTheLast06Seconds)
{
    WatchTrack t;
    for (const double now : {1.0, 1.2, 1.4, 1.59})
        t.extendTrail(now, QRectF(now - 1, 0.4, 0.1, 0.2));
    ASSERT_EQ(t.trail.size(), 4u);
    t.extendTrail(1.7, QRectF(0.7, 0.4, 0.12, 0.2));
    ASSERT_EQ(t.trail.size(), 4u);
    EXPECT_EQ(t.trail.front().t, 1.2);
    EXPECT_EQ(t.trail.back().c, QPointF(0.76, 0.5));
    EXPECT_EQ(t.trail.back().w, 0.12);
}

}  // namespace
