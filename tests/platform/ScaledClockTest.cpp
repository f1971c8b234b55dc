/*
 * Drives a ScaledClock from a ManualClock to check its scaling, then checks how a rate is read
 * from text.
 */
#include "platform/timing/ScaledClock.h"
#include "platform/fake/timing/ManualClock.h"

#include <gtest/gtest.h>

TEST(ScaledClock, ItsSecondsRunAtItsRateFromItsStartAndItsWallClockIsTheSources)
{
    ManualClock source(100);
    source.advance(10);
    const ScaledClock clock(source, 0.25);
    EXPECT_DOUBLE_EQ(clock.monotonic(), 110);
    source.advance(8);
    // The scaled clock starts at the source's 110, and 8 source seconds at rate 0.25 add 2.
    EXPECT_DOUBLE_EQ(clock.monotonic(), 112);
    EXPECT_EQ(clock.wall(), source.wall());
}

TEST(ScaledClock, ARateIsANumberAboveZeroAndAtMostOne)
{
    struct Case {
        const char* text;
        double rate;
    };
    // Text that gives no usable rate falls back to 1, which is the source's own speed.
    for (const Case& c : {Case{"0.25", 0.25}, Case{"1", 1}, Case{"", 1}, Case{"0", 1}, Case{"-0.5", 1},
                          Case{"2", 1}, Case{"nan", 1}, Case{"quarter", 1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ScaledClock::rateFrom(c.text), c.rate);
    }
}
