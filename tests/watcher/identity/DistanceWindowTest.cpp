/*
 * Checks a bounded window of distances that drops its oldest value when full and answers
 * percentiles with a stored value picked by rank, not interpolated.
 */
#include "watcher/identity/DistanceWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

DistanceWindow windowOf(std::initializer_list<float> values)
{
    DistanceWindow window;
    for (float v : values)
        window.remember(v);
    return window;
}

// The index is q x (n - 1) into the sorted values. Two values at q 0.5 give index 0.5, which goes
// up to 1 and picks 0.7; rounding half to even would pick 0.1.
TEST(DistanceWindow, PercentilesRoundTheirIndexHalfAwayFromZero)
{
    struct Case {
        const char* what;
        DistanceWindow window;
        double q;
        float expected;
    };
    const Case cases[] = {
        {"an empty window", windowOf({}), 0.9, 0},
        {"index 0.9 x 2 = 1.8 -> 2", windowOf({0.4f, 0.2f, 0.3f}), 0.9, 0.4f},
        {"index 0.1 x 2 = 0.2 -> 0", windowOf({0.4f, 0.2f, 0.3f}), 0.1, 0.2f},
        {"index 0.5 x 1 = 0.5 -> 1", windowOf({0.7f, 0.1f}), 0.5, 0.7f},
        {"index 0.1 x 4 = 0.4 -> 0", windowOf({0.9f, 0.5f, 0.6f, 0.8f, 0.7f}), 0.1, 0.5f},
        {"one value", windowOf({0.3f}), 0.9, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.window.percentile(c.q), c.expected) << c.what;
}

TEST(DistanceWindow, KeepsTheLast60FiniteValuesInOrder)
{
    DistanceWindow window;
    // NaN has no place in a sorted order, so it must be turned away before it is stored.
    window.remember(std::numeric_limits<float>::infinity());
    window.remember(std::nanf(""));
    EXPECT_TRUE(window.empty());
    for (int i = 0; i < 61; ++i)
        window.remember(float(i));
    ASSERT_EQ(window.size(), 60u);
    EXPECT_EQ(window.values().front(), 1) << "the oldest went";
    EXPECT_EQ(window.values().back(), 60);
    EXPECT_EQ(window.percentile(0), 1);
}

}  // namespace
