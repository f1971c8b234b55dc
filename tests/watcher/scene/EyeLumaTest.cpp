#include "watcher/scene/EyeLuma.h"

#include "watcher/scene/LumaFixture.h"
#include "watcher/scene/LumaView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using Points = std::vector<QPointF>;
using Patch = std::array<float, EyeLuma::patchSize>;

const QPointF level(1, 0);
const QPointF upright(0, 1);

// An eye box from x 10 to 50 and y 20 to 30 is sampled at rows 16...32 (its
// height grown to 0.22 of its width on each side of the middle) and columns
// 14...44 (0.12 of its width in from either end), every pixel.
TEST(EyeLuma, EyeDetailSamplesExactlyTheEyesWindow)
{
    LumaFixture picture(80, 60);
    picture.paint([](int x, int y) {
        if (x < 14 || x > 44 || y < 16 || y > 32)
            return 0;
        return x == 14 || x == 44 || y == 16 || y == 32 ? 200 : 100;
    });
    const Points eye = {{10, 25}, {50, 25}, {30, 20}, {30, 30}};
    // 31 x 17 = 527 samples, 92 of them on the window's rim.
    const double rim = 92.0 / 527.0;
    const auto detail = EyeLuma::eyeDetail(eye, picture.view());
    ASSERT_TRUE(detail);
    EXPECT_NEAR(*detail, 100 * std::sqrt(rim * (1 - rim)), 1e-9);
}

TEST(EyeLuma, EyeDetailStepsAFortiethOfTheEyesWidth)
{
    // 80 pixels wide: every second row and column, starting at row 22 and
    // column 19, so only even rows of odd columns are read.
    LumaFixture picture(100, 70);
    picture.paint([](int x, int y) { return x % 2 == 1 && y % 2 == 0 ? 100 : 250; });
    const Points eye = {{10, 40}, {90, 40}, {50, 35}, {50, 45}};
    EXPECT_EQ(EyeLuma::eyeDetail(eye, picture.view()), 0.0);
}

TEST(EyeLuma, EyeDetailReadsOnlyWhatIsInsideThePicture)
{
    LumaFixture picture(80, 60);
    picture.paint([](int x, int) { return x % 2 == 0 ? 0 : 100; });
    struct Case {
        const char* what;
        Points eye;
        std::optional<double> expected;
    };
    const Case cases[] = {
        // Columns 74...105, of which 74...79 are in the picture: 6 x 17 samples.
        {"eye past the right edge", {{70, 25}, {110, 25}, {90, 20}, {90, 30}}, 50.0},
        // 4 columns of one row.
        {"too few samples", {{10, 20}, {14, 20}, {12, 20}, {11, 20}}, std::nullopt},
        {"eye wholly outside", {{100, 25}, {140, 25}, {120, 20}, {120, 30}}, std::nullopt},
        {"no points", {}, std::nullopt},
        {"a point at infinity",
         {{10, 25}, {-std::numeric_limits<double>::infinity(), 25}, {30, 20}, {30, 30}, {50, 25}},
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EyeLuma::eyeDetail(c.eye, picture.view()), c.expected) << c.what;
    EXPECT_FALSE(EyeLuma::eyeDetail(Points{{10, 25}, {50, 25}, {30, 20}, {30, 30}}, LumaView{}))
        << "no luma plane";
}

// Luma equal to the column: each sample shows which column it was read from.
LumaFixture columnRamp()
{
    LumaFixture picture(100, 60);
    picture.paint([](int x, int) { return x; });
    return picture;
}

TEST(EyeLuma, EyePatchIsAZeroMeanUnitTemplateAlongTheEye)
{
    const LumaFixture picture = columnRamp();
    Patch patch;
    ASSERT_TRUE(EyeLuma::eyePatch({50, 30}, 20, level, upright, picture.view(), patch));
    const double sum = std::accumulate(patch.begin(), patch.end(), 0.0);
    const double squares = std::inner_product(patch.begin(), patch.end(), patch.begin(), 0.0);
    EXPECT_NEAR(sum, 0, 1e-4);
    EXPECT_NEAR(squares, 1, 1e-5);
    // 1.4 eye widths (28 pixels) in 24 columns: the first three samples fall
    // in columns 36, 37 and 38, the last in column 63.
    const float unit = patch[1] - patch[0];
    ASSERT_GT(unit, 0);
    EXPECT_NEAR((patch[2] - patch[0]) / unit, 2, 1e-4);
    EXPECT_NEAR((patch[23] - patch[0]) / unit, 27, 1e-4);
    for (int j = 1; j < EyeLuma::patchRows; ++j)
        for (int k = 0; k < EyeLuma::patchColumns; ++k)
            ASSERT_EQ(patch[size_t(j * 24 + k)], patch[size_t(k)]) << "every row alike, row " << j;
}

TEST(EyeLuma, EyePatchTurnsWithTheEye)
{
    // An eye axis pointing up the picture: its rows run across the columns,
    // first row at column 56 (up points toward smaller x), last at column 43.
    const LumaFixture picture = columnRamp();
    Patch patch;
    ASSERT_TRUE(EyeLuma::eyePatch({50, 30}, 20, upright, QPointF(-1, 0), picture.view(), patch));
    for (int k = 1; k < EyeLuma::patchColumns; ++k)
        ASSERT_EQ(patch[size_t(k)], patch[0]) << "a row lies along one column";
    EXPECT_GT(patch[0], patch[size_t(11 * 24)]);
    const float unit = patch[0] - patch[size_t(1 * 24)];
    EXPECT_NEAR((patch[0] - patch[size_t(11 * 24)]) / unit, 13, 1e-4);
}

TEST(EyeLuma, EyePatchIsAbsentPastTheEdgeOrOnAFlatPicture)
{
    const LumaFixture ramp = columnRamp();
    const LumaFixture flat(100, 60, 90);
    struct Case {
        const char* what;
        const LumaFixture& picture;
        QPointF centre;
    };
    const Case cases[] = {
        // Its first column would be read at x = -1.4, column -1.
        {"window past the left edge", ramp, {12, 30}},
        {"window past the top edge", ramp, {50, 56}},
        {"one grey: nothing to normalise", flat, {50, 30}},
    };
    for (const Case& c : cases) {
        Patch patch;
        EXPECT_FALSE(EyeLuma::eyePatch(c.centre, 20, level, upright, c.picture.view(), patch)) << c.what;
    }
    Patch patch;
    EXPECT_TRUE(EyeLuma::eyePatch({13.5, 30}, 20, level, upright, ramp.view(), patch))
        << "a first sample at x = -0.4 still reads column 0";
}

// The iris window of an eye 40 wide centred at (50, 50) reads rows 34...65
// (one per band row, bottom first) at columns 41, 43, ... 59.
constexpr int kBandBottom = 34;

std::optional<double> bandOf(const LumaFixture& picture)
{
    return EyeLuma::irisShowing({50, 50}, 40, level, upright, picture.view());
}

TEST(EyeLuma, IrisBandOfOneGreyDependsOnTheMiddleThreshold)
{
    struct Case {
        int grey;
        double expected;
    };
    const Case cases[] = {{0, 0.8}, {100, 0.8}, {128, 0.8}, {129, 0}, {200, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(bandOf(LumaFixture(100, 100, uint8_t(c.grey))), c.expected) << "grey " << c.grey;
}

TEST(EyeLuma, IrisBandCountsTheRowsAtOrBelowTheOtsuThreshold)
{
    // 12 band rows of 20, 4 rows of a middle grey, 16 rows of 230. Otsu puts
    // a grey of 90 with the dark ones and a grey of 150 with the light ones.
    struct Case {
        int middle;
        double expected;
    };
    const Case cases[] = {{90, 16.0 / 32 * 0.8}, {150, 12.0 / 32 * 0.8}};
    for (const Case& c : cases) {
        LumaFixture picture(100, 100);
        picture.paint([&](int, int y) {
            const int row = y - kBandBottom;
            return row < 12 ? 20 : row < 16 ? c.middle : 230;
        });
        EXPECT_EQ(bandOf(picture), c.expected) << "middle grey " << c.middle;
    }
}

TEST(EyeLuma, IrisBandRowIsDarkFromFourDarkSamples)
{
    // Rows 0...11 dark, row 12 with 4 dark samples, row 13 with 3.
    LumaFixture picture(100, 100);
    picture.paint([](int x, int y) {
        const int row = y - kBandBottom;
        const int sample = (x - 41) / 2;
        if (row < 12)
            return 30;
        if (row == 12)
            return sample < 4 ? 30 : 220;
        if (row == 13)
            return sample < 3 ? 30 : 220;
        return 220;
    });
    EXPECT_EQ(bandOf(picture), 13.0 / 32 * 0.8);
}

TEST(EyeLuma, IrisBandIsAbsentWhenItsWindowLeavesThePicture)
{
    // The window is 0.8 eye widths high: 32 pixels around y = 50 need 66 rows.
    EXPECT_FALSE(bandOf(LumaFixture(100, 65, 50)));
    EXPECT_FALSE(bandOf(LumaFixture(58, 100, 50)));
    EXPECT_TRUE(bandOf(LumaFixture(60, 66, 50)));
    EXPECT_FALSE(EyeLuma::irisShowing({50, 50}, 40, level, upright, LumaView{}));
}

// The windows 0.08 eye widths to either side of the middle one read columns
// 37, 39, ... 55 and 44, 46, ... 62.
TEST(EyeLuma, IrisBandIsReadWhereTheIrisShowsMost)
{
    struct Case {
        const char* what;
        int darkFrom, darkTo;  // columns of the 12 dark band rows
        double middle, band;
    };
    const double twelveRows = 12.0 / 32 * 0.8;
    const Case cases[] = {
        {"iris in the middle", 40, 60, twelveRows, twelveRows},
        {"iris off toward larger x", 55, 99, 0, twelveRows},
        {"iris off toward smaller x", 0, 45, 0, twelveRows},
        {"iris beyond the reach", 61, 99, 0, 0},
    };
    for (const Case& c : cases) {
        LumaFixture picture(100, 100);
        picture.paint([&](int x, int y) {
            return y - kBandBottom < 12 && x >= c.darkFrom && x <= c.darkTo ? 30 : 220;
        });
        EXPECT_EQ(bandOf(picture), c.middle) << c.what;
        EXPECT_EQ(EyeLuma::irisBand({50, 50}, 40, level, upright, picture.view()), c.band) << c.what;
    }
    // The middle window decides whether there is a band at all.
    EXPECT_FALSE(EyeLuma::irisBand({50, 50}, 40, level, upright, LumaFixture(58, 100, 50).view()));
    EXPECT_TRUE(EyeLuma::irisBand({50, 50}, 40, level, upright, LumaFixture(60, 66, 50).view()));
}

TEST(EyeLuma, OtsuThresholdTakesTheFirstBestSplit)
{
    std::array<int, 256> histogram{};
    histogram[40] = 10;
    histogram[200] = 10;
    EXPECT_EQ(EyeLuma::otsuThreshold(histogram, 20), 40) << "every grey from 40 to 199 splits as well";
    std::array<int, 256> single{};
    single[7] = 320;
    EXPECT_EQ(EyeLuma::otsuThreshold(single, 320), 128);
}

}  // namespace
