/*
 * Runs a one-layer depthwise convolution twice on the same input, first with OpenCV's own layer
 * and then while `DepthwiseConvolution::Override` exists, and compares the results. Both nets come
 * from the same helper with fixed random seeds, so only the layer's implementation can make them
 * differ. The reference has to be built and run before the override is created. Each case also
 * says which implementation must have been picked.
 */
#include <gtest/gtest.h>

#include <opencv2/dnn.hpp>

#include "platform/linux/vision/nets/DepthwiseConvolution.h"

namespace {

struct ConvCase {
    const char* name;
    int kernel, stride;
    std::vector<int> pad;  // top, left, bottom, right
    bool bias;
    bool ours;  // taken by our layer rather than OpenCV's
};

cv::dnn::Net depthwiseNet(const ConvCase& c, int channels) {
    // Seeded anew in each call, so both nets of a case get identical weights and bias.
    cv::RNG rng(7);
    cv::dnn::LayerParams params;
    params.name = "conv";
    params.type = "Convolution";
    params.set("kernel_size", cv::dnn::DictValue::arrayInt(std::vector<int>{c.kernel, c.kernel}.data(), 2));
    params.set("stride", cv::dnn::DictValue::arrayInt(std::vector<int>{c.stride, c.stride}.data(), 2));
    if (!c.pad.empty()) params.set("pad", cv::dnn::DictValue::arrayInt(c.pad.data(), int(c.pad.size())));
    // As many groups as channels, with weights one channel deep: each channel is filtered by its
    // own kernel, which makes the convolution depthwise.
    params.set("group", channels);
    params.set("num_output", channels);
    params.set("bias_term", c.bias);
    cv::Mat weights(std::vector<int>{channels, 1, c.kernel, c.kernel}, CV_32F);
    rng.fill(weights, cv::RNG::UNIFORM, -1, 1);
    params.blobs.push_back(weights);
    if (c.bias) {
        cv::Mat bias(1, channels, CV_32F);
        rng.fill(bias, cv::RNG::UNIFORM, -1, 1);
        params.blobs.push_back(bias);
    }
    cv::dnn::Net net;
    net.addLayerToPrev(params.name, params.type, params);
    return net;
}

class Depthwise : public testing::TestWithParam<ConvCase> {};

}  // namespace

TEST_P(Depthwise, MatchesOpenCVsOwnConvolution) {
    const ConvCase& c = GetParam();
    const int channels = 5;
    // Two images, with height and width unequal so that swapping them shows. Unpadded 5x5 with
    // stride 2 gives (13 - 5) / 2 + 1 = 5 rows and, rounded down, (10 - 5) / 2 + 1 = 3 columns.
    cv::Mat input(std::vector<int>{2, channels, 13, 10}, CV_32F);
    cv::RNG(3).fill(input, cv::RNG::UNIFORM, 0, 1);

    cv::dnn::Net reference = depthwiseNet(c, channels);
    reference.setInput(input);
    // Cloned because the result may share memory that belongs to the net.
    const cv::Mat expected = reference.forward().clone();

    cv::dnn::Net net;
    cv::Mat actual;
    {
        // The first forward stays inside this block, since OpenCV may create the layer only when
        // the net is first used.
        const DepthwiseConvolution::Override depthwise;
        net = depthwiseNet(c, channels);
        net.setInput(input);
        actual = net.forward().clone();
    }
    // The cast comes back empty for a layer of another type, as expected for the 3x3 case.
    EXPECT_EQ(!net.getLayer("conv").dynamicCast<DepthwiseConvolution>().empty(), c.ours);
    ASSERT_EQ(actual.size, expected.size);
    EXPECT_LT(cv::norm(actual, expected, cv::NORM_INF), 1e-4);
    // Once made, the layer stays: a second frame gives the same answer.
    net.setInput(input);
    EXPECT_LT(cv::norm(net.forward(), expected, cv::NORM_INF), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, Depthwise,
                         testing::Values(ConvCase{"same5x5", 5, 1, {2, 2, 2, 2}, true, true},
                                         ConvCase{"strided5x5", 5, 2, {2, 2, 2, 2}, false, true},
                                         ConvCase{"unpadded5x5", 5, 2, {}, true, true},
                                         ConvCase{"symmetricPad7x7", 7, 1, {3, 3}, false, true},
                                         ConvCase{"small3x3StaysOpenCVs", 3, 1, {1, 1, 1, 1}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });
