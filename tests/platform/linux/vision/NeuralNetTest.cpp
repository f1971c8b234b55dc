/*
 * Checks that NeuralNet::toPlanes splits an interleaved BGR picture into red, green and blue float
 * planes, one after another, each value being (byte - mean) * scale.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/linux/vision/nets/NeuralNet.h"

namespace {

struct PlanesCase {
    const char* name;
    float scale, mean;
};

class ToPlanes : public testing::TestWithParam<PlanesCase> {};

}  // namespace

TEST_P(ToPlanes, SplitsBgrIntoScaledRgbPlanes) {
    const auto& c = GetParam();
    // Two rows of three pixels, B G R each; the picture is a view with a row gap.
    cv::Mat wide(2, 4, CV_8UC3);
    // Blue rises and red falls by column while green changes by row, so mixed-up channels or rows
    // show in the values.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) wide.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(10 * x), uchar(100 + y), uchar(255 - x));
    // Rows start 12 bytes apart but hold only 9 bytes of picture.
    const cv::Mat bgr = wide(cv::Rect(0, 0, 3, 2));
    std::array<float, 18> planes{};
    NeuralNet::toPlanes(bgr, c.scale, c.mean, planes.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const size_t i = size_t(y * 3 + x);
            // In the centred case, red at x = 0 gives (255 - 127.5) / 127.5 = 1.
            EXPECT_FLOAT_EQ(planes[i], (float(255 - x) - c.mean) * c.scale) << "red " << i;
            EXPECT_FLOAT_EQ(planes[6 + i], (float(100 + y) - c.mean) * c.scale) << "green " << i;
            EXPECT_FLOAT_EQ(planes[12 + i], (float(10 * x) - c.mean) * c.scale) << "blue " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToPlanes,
                         testing::Values(PlanesCase{"raw", 1, 0}, PlanesCase{"unit", 1 / 255.f, 0},
                                         PlanesCase{"centred", 1 / 127.5f, 127.5f}),
                         [](const auto& info) { return std::string(info.param.name); });
