/*
 * Checks single-pixel reads through a LumaView, whose coordinates start at the bottom left while
 * the bytes start with the top row. One view comes from a painted fixture, the other from a
 * VideoFrame.
 */
#include "watcher/scene/LumaView.h"

#include "platform/camera/VideoFrame.h"
#include "watcher/scene/LumaFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LumaView, ReadsAtTheTruncatedColumnAndTheFlippedRow)
{
    LumaFixture picture(8, 6);
    picture.set(0, 0, 10);  // bottom-left corner
    picture.set(7, 5, 20);  // top-right corner
    picture.set(3, 2, 30);
    const LumaView luma = picture.view();
    struct Case {
        const char* what;
        double x, y;
        std::optional<uint8_t> expected;
    };
    // The last three rows need a range check before the conversion to int, which is undefined for
    // values an int cannot hold.
    const Case cases[] = {
        {"bottom-left pixel", 0, 0, 10},
        {"top-right pixel", 7.9, 5.9, 20},
        {"inside a pixel", 3.7, 2.2, 30},
        {"just left of the picture truncates into column 0", -0.5, 0.5, 10},
        {"a column past the picture", 8, 0, std::nullopt},
        {"a row past the picture", 0, 6, std::nullopt},
        {"a whole pixel left of the picture", -1, 0, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt},
        {"infinity", 0, std::numeric_limits<double>::infinity(), std::nullopt},
        {"beyond the integer range", 1e12, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(luma.at(c.x, c.y), c.expected) << c.what;
    EXPECT_FALSE(LumaView{}.at(0, 0)) << "an empty view reads nothing";
}

TEST(LumaView, OfAFrameUsesItsBytesPerRowAndRefusesABrokenFrame)
{
    // Rows are 4 bytes long for 2 pixels, so the marked byte is at 9; stepping by width would read
    // byte 5, which is 0.
    std::vector<uint8_t> luma(4 * 3, 0);
    luma[size_t(2 * 4 + 1)] = 99;  // top-left origin: row 2 is the bottom row
    const VideoFrame frame(2, 3, luma, 4, std::vector<uint8_t>(2 * 2, 128), 2);
    EXPECT_EQ(LumaView::of(frame).at(1, 0), 99);
    // The size is still 2 x 3, but both planes are empty.
    const VideoFrame broken(2, 3, {}, 4, {}, 2);
    EXPECT_TRUE(LumaView::of(broken).empty());
}

}  // namespace
