#include "watcher/gestures/WatchUsual.h"

#include <gtest/gtest.h>

TEST(WatchUsual, TakesTheFirstSampleAtOnce)
{
    WatchUsual usual;
    EXPECT_EQ(usual.value, 0);
    EXPECT_EQ(usual.add(0.3), 0.3);
    EXPECT_EQ(usual.added, 1);
}

TEST(WatchUsual, FollowsThe80thPercentileOnEveryEighthSample)
{
    WatchUsual usual;
    usual.add(1);
    // Samples 2 to 7 leave the baseline alone...
    for (int i = 2; i <= 7; ++i)
        EXPECT_EQ(usual.add(10.0 * i), 1) << i;
    // ...the eighth works it out: sorted 1, 20, ..., 80, index int(0.8 * 7) = 5.
    EXPECT_EQ(usual.add(80), 60);
}

TEST(WatchUsual, AnOddLowSampleLeavesItAlone)
{
    // Open eyes with a blink every tenth frame: the baseline is the open value.
    WatchUsual usual;
    for (int i = 0; i < 200; ++i)
        usual.add(i % 10 == 0 ? 0.05 : 0.3);
    EXPECT_EQ(usual.value, 0.3);
}

TEST(WatchUsual, KeepsOnlyTheLatest240Samples)
{
    WatchUsual usual;
    for (int i = 0; i < 240; ++i)
        usual.add(1);
    for (int i = 0; i < 200; ++i)
        usual.add(0.5);
    // 40 ones and 200 halves left: the 80th percentile is a half.
    EXPECT_EQ(usual.count, 240);
    EXPECT_EQ(usual.added, 440);
    EXPECT_EQ(usual.value, 0.5);
}
