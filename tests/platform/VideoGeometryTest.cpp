/*
 * Checks the conversions between image pixels, which count from the top left, picture pixels,
 * which count from the bottom left, and video coordinates, which run from 0 to 1 from the bottom
 * left. Further tests cover clipping, overlap, the plane checks of VideoFrame and the distance of
 * FeaturePrint. Most expected values are exact, so a flipped axis or a shift by one row shows up.
 */
#include <gtest/gtest.h>

#include "platform/vision/FeaturePrint.h"
#include "platform/camera/VideoFrame.h"
#include "platform/camera/VideoGeometry.h"

using namespace VideoGeometry;

struct RowCase {
    double y;
    int height;
    int row;
};

class PictureRow : public testing::TestWithParam<RowCase> {};

// A bottom-left y inside the top pixel row reads row 0; y = 0 is the bottom row.
TEST_P(PictureRow, ReadsTheRowUnderThePoint) { EXPECT_EQ(pictureRow(GetParam().y, GetParam().height), GetParam().row); }

// The row is height - 1 minus the whole part of y: 478.99 in 480 rows gives 479 - 478 = 1, and
// 479.0 gives 0.
INSTANTIATE_TEST_SUITE_P(Rows, PictureRow,
                         testing::Values(RowCase{0.0, 480, 479}, RowCase{0.99, 480, 479}, RowCase{1.0, 480, 478},
                                         RowCase{479.5, 480, 0}, RowCase{479.0, 480, 0}, RowCase{478.99, 480, 1}));

TEST(VideoGeometry, ImagePointsBecomeBottomLeftPixelsReadBackAtTheSamePixel) {
    // The centre of image pixel (column 5, row r) comes back to row r through pictureRow.
    for (int row : {0, 1, 239, 479}) {
        // Row 239 has its centre 239.5 below the top, so y is 480 - 239.5 = 240.5 and pictureRow
        // gives 479 - 240 = 239.
        const QPointF p = imageToPicture(QPointF(5.5, row + 0.5), 480);
        EXPECT_EQ(pictureRow(p.y(), 480), row);
        EXPECT_EQ(int(p.x()), 5);
    }
    EXPECT_EQ(imageToVideo(QPointF(0, 0), 640, 480), QPointF(0, 1));
    EXPECT_EQ(imageToVideo(QPointF(640, 480), 640, 480), QPointF(1, 0));
}

TEST(VideoGeometry, VideoRectanglesMapToImagePixelsAndBack) {
    // The top-left quarter of the picture in video coordinates starts at y = 0.5.
    const QRectF topLeft(0, 0.5, 0.5, 0.5);
    EXPECT_EQ(toImagePixels(topLeft, 640, 480), QRectF(0, 0, 320, 240));
    EXPECT_EQ(fromImagePixels(QRectF(0, 0, 320, 240), 640, 480), topLeft);
    // The rectangle is clipped to the picture before it is flipped. x runs from 0.9 to 1.2 and is
    // cut at 1, giving 90 to 100. y is cut to 0 to 0.1, which is the lowest tenth and so image
    // rows 90 to 99.
    EXPECT_EQ(toImageRect(QRectF(0.9, -0.1, 0.3, 0.2), 100, 100), QRect(90, 90, 10, 10));
    // A frame without size gives a null rectangle instead of a division by zero.
    EXPECT_TRUE(fromImagePixels(QRectF(0, 0, 1, 1), 0, 0).isNull());
}

TEST(VideoGeometry, RegionResultsComeBackInWholeFrameCoordinates) {
    const QRectF tile(0.45, 0.35, 0.55, 0.65);
    EXPECT_EQ(regionToFrame(QRectF(0, 0, 1, 1), tile), tile);
    // The position is scaled by the tile's size and then shifted by its origin, x = 0.45 + 0.275 =
    // 0.725; the size is only scaled, 0.2 * 0.55 = 0.11.
    const QRectF r = regionToFrame(QRectF(0.5, 0.5, 0.2, 0.1), tile);
    EXPECT_DOUBLE_EQ(r.x(), 0.45 + 0.5 * 0.55);
    EXPECT_DOUBLE_EQ(r.y(), 0.35 + 0.5 * 0.65);
    EXPECT_DOUBLE_EQ(r.width(), 0.2 * 0.55);
    EXPECT_DOUBLE_EQ(r.height(), 0.1 * 0.65);
    EXPECT_EQ(regionToFrame(QPointF(1, 1), tile), QPointF(1.0, 1.0));
}

TEST(VideoGeometry, ClipAndOverlap) {
    EXPECT_EQ(clipToUnit(QRectF(-0.5, 0.5, 1, 1)), QRectF(0, 0.5, 0.5, 0.5));
    EXPECT_TRUE(clipToUnit(QRectF(1.5, 0, 1, 1)).isEmpty());
    // The overlap is 0.5 and the union 1 + 1 - 0.5 = 1.5.
    EXPECT_DOUBLE_EQ(intersectionOverUnion(QRectF(0, 0, 1, 1), QRectF(0.5, 0, 1, 1)), 0.5 / 1.5);
    EXPECT_DOUBLE_EQ(intersectionOverUnion(QRectF(0, 0, 0.1, 0.1), QRectF(0.5, 0.5, 0.1, 0.1)), 0.0);
}

TEST(VideoFrame, ChecksItsPlanesAndReadsLumaByPictureRow) {
    std::vector<uint8_t> luma(8 * 2, 0);
    luma[0] = 10;      // top-left
    luma[8 + 3] = 20;  // second row, column 3 (rows are 8 bytes for a 4-pixel width)
    const VideoFrame frame(4, 2, luma, 8, std::vector<uint8_t>(4, 128), 4);
    ASSERT_TRUE(frame.valid());
    EXPECT_EQ(frame.lumaAt(0, 0), 10);
    // y = 0.5 is in the bottom row, which is row 1 of 2, so this reads luma[8 + 3]. Stepping by
    // the width of 4 instead of the stride of 8 would read another byte.
    EXPECT_EQ(frame.lumaAt(3, pictureRow(0.5, 2)), 20);
    EXPECT_EQ(frame.lumaAt(4, 0), 0);
    EXPECT_EQ(frame.lumaAt(-1, 0), 0);
    // Two rows of 4 bytes need 8, so 7 are too few; in the next check a stride of 3 cannot hold a
    // row of 4 pixels.
    EXPECT_FALSE(VideoFrame(4, 2, std::vector<uint8_t>(7), 4, std::vector<uint8_t>(4), 4).valid());
    EXPECT_FALSE(VideoFrame(4, 2, luma, 3, std::vector<uint8_t>(4), 4).valid());
    EXPECT_EQ(VideoFrame(0, 0, {}, 0, {}, 0).lumaAt(0, 0), 0);
}

TEST(FeaturePrint, DistanceIsEuclideanWithinOneRevision) {
    const FeaturePrint a{1, {0, 0, 0}};
    const FeaturePrint b{1, {3, 4, 0}};
    EXPECT_FLOAT_EQ(*FeaturePrint::distance(a, b), 5.0f);
    EXPECT_FLOAT_EQ(*FeaturePrint::distance(a, a), 0.0f);
    // There is no distance between different revisions, different lengths or empty prints, nor
    // when the values are not finite.
    EXPECT_FALSE(FeaturePrint::distance(a, FeaturePrint{2, {3, 4, 0}}));
    EXPECT_FALSE(FeaturePrint::distance(a, FeaturePrint{1, {3, 4}}));
    EXPECT_FALSE(FeaturePrint::distance(FeaturePrint{1, {}}, FeaturePrint{1, {}}));
    EXPECT_FALSE(FeaturePrint::distance(a, FeaturePrint{1, {std::numeric_limits<float>::infinity(), 0, 0}}));
}
