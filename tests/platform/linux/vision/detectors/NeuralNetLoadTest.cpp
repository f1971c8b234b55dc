/*
 * Checks that loading a network gives nothing when the file, channel count or output names do not
 * fit, and that a loaded network can be run again and again. A list of cases covers the refused
 * loads. Two further tests load real models on the runtime from DetectorModels::tested() and
 * compare output names, order, shapes and buffers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/nets/ModelFiles.h"
#include "platform/linux/vision/nets/NeuralNet.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace {

struct LoadCase {
    const char* name;
    std::filesystem::path file;
    int channels;
    std::vector<std::string> outputs;
};

class NeuralNetLoad : public testing::TestWithParam<LoadCase> {};

// Called while the cases are being built, so the file exists before a test runs. The stream is a
// temporary, so the text is written and closed before the path is returned.
std::filesystem::path corruptModel() {
    const auto file = std::filesystem::temp_directory_path() / "peeklid-corrupt-net.onnx";
    std::ofstream(file) << "not a model";
    return file;
}

}  // namespace

TEST_P(NeuralNetLoad, FailsWithoutAUsableModel) {
    const auto& c = GetParam();
    EXPECT_FALSE(NeuralNet::load(c.file, DetectorModels::tested(), c.channels, 150, 150, c.outputs));
}

// The case names end up in the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeuralNetLoad,
    testing::Values(LoadCase{"missing", ModelFiles::path("missing.onnx"), 3, {}},
                    LoadCase{"corrupt", corruptModel(), 3, {}},
                    LoadCase{"folder", ModelFiles::folder(), 3, {}},
                    LoadCase{"wrongChannels", ModelFiles::path("faceres.onnx"), 1, {}},
                    LoadCase{"noChannels", ModelFiles::path("faceres.onnx"), 0, {}},
                    LoadCase{"unknownOutput", ModelFiles::path("faceres.onnx"), 3, {"global_pooling_Mean", "nothing"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NeuralNet, RunsOnTheChosenRuntimeWithNamedOutputs) {
    const auto net = NeuralNet::load(ModelFiles::path("posenet.onnx"), DetectorModels::tested(), 3, 385, 385);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->runtime(), DetectorModels::tested());
    ASSERT_EQ(net->outputs().size(), 4u);
    const auto* heat = net->output("heatmap");
    ASSERT_TRUE(heat);
    EXPECT_EQ(heat->shape, (std::vector<int64_t>{1, 17, 25, 25}));
    // The size counts float values, not bytes: 17 * 25 * 25 = 10625.
    EXPECT_EQ(heat->size, 17u * 25 * 25);
    EXPECT_FALSE(net->output("nothing"));

    // Asked-for outputs come in the order asked, whatever the model's order.
    const auto hand = NeuralNet::load(ModelFiles::path("handlandmark-lite.onnx"), DetectorModels::tested(), 3, 224,
                                      224, {"Identity", "Identity_1"});
    ASSERT_TRUE(hand);
    ASSERT_EQ(hand->outputs().size(), 2u);
    EXPECT_EQ(hand->outputs()[0].name, "Identity");
    EXPECT_EQ(hand->outputs()[0].size, 63u);
    EXPECT_EQ(hand->outputs()[1].name, "Identity_1");
    EXPECT_EQ(hand->outputs()[1].size, 1u);
}

TEST(NeuralNet, RunsAgainWithTheSameBuffersAndResults) {
    auto net = NeuralNet::load(ModelFiles::path("faceres.onnx"), DetectorModels::tested(), 3, 192, 192);
    ASSERT_TRUE(net);
    const cv::Mat photo = Photos::load(Photos::astronaut());
    ASSERT_FALSE(photo.empty());
    cv::Mat chip;
    // The cut must lie inside the photo, and the result must match the 192 x 192 given to load.
    cv::resize(photo(cv::Rect(150, 30, 150, 150)), chip, cv::Size(192, 192));
    EXPECT_FALSE(net->setImage(photo, 1, 0));  // not the input's size
    ASSERT_TRUE(net->setImage(chip, 1, 0));
    ASSERT_TRUE(net->run());
    const float* data = net->outputs()[0].data;
    // Copied out because the next run writes to the same buffer; without the copy the last check
    // would compare the buffer with itself.
    const std::vector<float> first(data, data + net->outputs()[0].size);
    ASSERT_TRUE(net->run());
    EXPECT_EQ(net->outputs()[0].data, data);
    EXPECT_EQ(std::vector<float>(data, data + net->outputs()[0].size), first);
}
