#include "watcher/gestures/CoverCheck.h"

#include "platform/camera/VideoFrame.h"
#include "watcher/gestures/CoverState.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A 1280 x 720 frame painted pixel by pixel (column, row from the top), rows
// padded so that reading by width instead of bytes per row would show.
FramePtr painted(const std::function<uint8_t(int, int)>& paint, int width = 1280, int height = 720)
{
    const int stride = width + 16;
    std::vector<uint8_t> luma(size_t(stride) * size_t(height), 255);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            luma[size_t(row) * size_t(stride) + size_t(column)] = paint(column, row);
    return std::make_shared<const VideoFrame>(width, height, std::move(luma), stride,
                                              std::vector<uint8_t>(size_t(width) * size_t(height) / 2, 128), width);
}

// A lit room: bright with plenty of texture.
const FramePtr room = painted([](int x, int y) { return uint8_t(40 + (x * 7 + y * 13) % 160); });
// A finger over the lens: dark and even.
const FramePtr covered = painted([](int x, int y) { return uint8_t(6 + (x + y) % 3); });
// The lights off: dark, but the room's shapes still show.
const FramePtr darkRoom = painted([](int x, int y) { return uint8_t((x * 7 + y * 13) % 64 < 32 ? 2 : 58); });

// Runs the check every 1/15 s from `from` until before `to`; returns the times it fired.
std::vector<double> run(CoverState& state, const FramePtr& frame, double from, double to, GestureLog* log = nullptr)
{
    std::vector<double> fired;
    for (int i = 0;; ++i) {
        const double t = from + i / 15.0;
        if (t >= to - 1e-9)
            break;
        if (CoverCheck::checkCover(state, *frame, t, log))
            fired.push_back(t);
    }
    return fired;
}

}  // namespace

TEST(CoverCheck, SamplesAGridOfTheLumaPlane)
{
    const auto even = CoverCheck::sample(*VideoFrame::filled(1280, 720, 90));
    ASSERT_TRUE(even);
    EXPECT_EQ(even->mean, 90);
    EXPECT_EQ(even->spread, 0);
    // Columns from 1280/48 = 26 every 53 pixels, rows from 30 every 60: half
    // the columns painted 0, half 200.
    const auto halves = CoverCheck::sample(*painted([](int x, int) { return uint8_t(x < 26 + 12 * 53 ? 0 : 200); }));
    ASSERT_TRUE(halves);
    EXPECT_DOUBLE_EQ(halves->mean, 100);
    EXPECT_DOUBLE_EQ(halves->spread, 100);
    // A frame too small for a grid step is read pixel by pixel.
    EXPECT_TRUE(CoverCheck::sample(*VideoFrame::filled(8, 4, 30)));
    const VideoFrame unreadable(64, 48, {}, 64, {}, 64);
    EXPECT_FALSE(CoverCheck::sample(unreadable));
}

TEST(CoverCheck, ADarkEvenPictureFiresAfterAThirdOfASecondAndOnce)
{
    CoverState state;
    RecordingLog log;
    EXPECT_TRUE(run(state, room, 10, 12).empty());
    const auto fired = run(state, covered, 12, 14, &log);
    ASSERT_EQ(fired.size(), 1u);
    // Covered from 12: the frame at 12 + 5/15 is the first a third of a second later.
    EXPECT_DOUBLE_EQ(fired[0], 12 + 5 / 15.0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("COVER mean 7 (usually 1")) << log.lines[0];
}

TEST(CoverCheck, ReArmsOnlyAfter0_4SecondsUncovered)
{
    CoverState state;
    run(state, room, 10, 12);
    ASSERT_EQ(run(state, covered, 12, 13).size(), 1u);
    // A glimpse of the room between two coverings is not enough...
    run(state, room, 13, 13.3);
    EXPECT_TRUE(run(state, covered, 13.3, 14.5).empty());
    // ...0.4 s of it is.
    run(state, room, 14.5, 15);
    const auto fired = run(state, covered, 15, 16);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 15.33, 0.04);
}

TEST(CoverCheck, ADarkButTexturedSceneIsNoCover)
{
    CoverState state;
    run(state, room, 10, 12);
    const auto dark = CoverCheck::sample(*darkRoom);
    ASSERT_TRUE(dark);
    EXPECT_LT(dark->mean, 0.3 * state.mean);
    EXPECT_GT(dark->spread, 0.45 * state.spread);
    EXPECT_TRUE(run(state, darkRoom, 12, 15).empty());
}

TEST(CoverCheck, NeverFiresBeforeItHasSeenTheUncoveredPicture)
{
    // A camera started under its shutter: nothing fires, nothing is learned.
    CoverState state;
    EXPECT_TRUE(run(state, covered, 10, 12).empty());
    EXPECT_EQ(state.mean, 0);
    // Opened, then covered by hand.
    run(state, room, 12, 13);
    EXPECT_EQ(run(state, covered, 13, 14).size(), 1u);
}

TEST(CoverCheck, TheBaselineFollowsOnlyTheUncoveredPicture)
{
    CoverState state;
    run(state, room, 10, 12);
    const CoverState before = state;
    run(state, covered, 12, 13);
    EXPECT_EQ(state.mean, before.mean);
    EXPECT_EQ(state.spread, before.spread);
    // A frame that cannot be read changes nothing.
    const VideoFrame unreadable(64, 48, {}, 64, {}, 64);
    EXPECT_FALSE(CoverCheck::checkCover(state, unreadable, 20, nullptr));
    EXPECT_TRUE(state.coveredSince);
}
