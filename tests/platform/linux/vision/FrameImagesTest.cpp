#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/FrameImages.h"

namespace {

// A frame of a picture with a different colour in every 2x2 block, so that any
// shift of a converted part shows.
FramePtr blocks(int width, int height) {
    cv::Mat bgr(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bgr.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uchar(40 + 12 * (x / 2)), uchar(60 + 9 * (y / 2)), uchar(200 - 7 * (x / 2)));
    return FrameImages::fromBgr(bgr);
}

}  // namespace

TEST(FrameImages, APartConvertedIntoAKeptBufferMatchesAFreshConversion) {
    const FramePtr frame = blocks(40, 30);
    cv::Mat buffer;
    // A large part, then smaller and odd ones that fit in what the first left.
    const cv::Rect parts[] = {{2, 2, 30, 24}, {5, 3, 11, 9}, {0, 0, 7, 5}, {21, 13, 19, 17}};
    const uchar* kept = nullptr;
    for (const cv::Rect& part : parts) {
        const cv::Mat fresh = FrameImages::toBgr(*frame, part);
        const cv::Mat reused = FrameImages::toBgr(*frame, part, buffer);
        ASSERT_EQ(reused.size(), part.size()) << part;
        ASSERT_EQ(fresh.size(), part.size()) << part;
        EXPECT_EQ(cv::norm(fresh, reused, cv::NORM_INF), 0) << part;
        if (!kept) kept = buffer.data;
        EXPECT_EQ(buffer.data, kept) << "a part that fits reuses the buffer: " << part;
    }
    // A part larger than the buffer grows it.
    const cv::Mat whole = FrameImages::toBgr(*frame, cv::Rect(0, 0, 40, 30), buffer);
    EXPECT_EQ(whole.size(), cv::Size(40, 30));
    EXPECT_GE(buffer.cols, 40);
    EXPECT_GE(buffer.rows, 30);
    EXPECT_EQ(cv::norm(whole, FrameImages::toBgr(*frame), cv::NORM_INF), 0);
}

TEST(FrameImages, APartOutsideTheFrameGivesNothing) {
    const FramePtr frame = blocks(20, 20);
    cv::Mat buffer;
    EXPECT_TRUE(FrameImages::toBgr(*frame, cv::Rect(30, 30, 10, 10), buffer).empty());
}

TEST(FrameImages, AWarpedSquareMatchesTheWholeFrameWarpedAlike) {
    // Squares turned, scaled and mirrored, inside the frame and over its edge:
    // reading only the part in reach gives what warping the whole frame gives.
    const FramePtr frame = blocks(60, 40);
    const cv::Mat whole = FrameImages::toBgr(*frame);
    struct Case {
        cv::Point2d centre;
        double side, degrees;
        bool mirrored;
        int border;
    };
    const Case cases[] = {{{30, 20}, 16, 0, false, cv::BORDER_CONSTANT},
                          {{25, 18}, 14, 35, false, cv::BORDER_CONSTANT},
                          {{33, 21}, 12, -20, true, cv::BORDER_REPLICATE},
                          {{4, 5}, 18, 10, false, cv::BORDER_CONSTANT},
                          {{57, 37}, 15, -40, true, cv::BORDER_REPLICATE}};
    cv::Mat part, square, expected;
    for (const Case& c : cases) {
        const int size = 24;
        cv::Matx23d toSquare = cv::getRotationMatrix2D(cv::Point2f(float(c.centre.x), float(c.centre.y)), c.degrees,
                                                       size / c.side);
        if (c.mirrored) {
            toSquare(0, 0) = -toSquare(0, 0);
            toSquare(0, 1) = -toSquare(0, 1);
            toSquare(0, 2) = 2 * c.centre.x - toSquare(0, 2);
        }
        toSquare(0, 2) += size / 2.0 - c.centre.x;
        toSquare(1, 2) += size / 2.0 - c.centre.y;
        ASSERT_TRUE(FrameImages::warpedSquare(*frame, toSquare, c.centre, c.side, size, c.border, part, square));
        cv::warpAffine(whole, expected, toSquare, cv::Size(size, size), cv::INTER_LINEAR, c.border);
        EXPECT_LE(cv::norm(square, expected, cv::NORM_INF), 1) << c.centre << " turned " << c.degrees;
    }
    EXPECT_FALSE(FrameImages::warpedSquare(*frame, cv::Matx23d(1, 0, 0, 0, 1, 0), {200, 200}, 10, 24,
                                           cv::BORDER_CONSTANT, part, square));
}
