#pragma once

#include <opencv2/dnn.hpp>

#include "platform/linux/vision/nets/NeuralNet.h"

// A model on OpenCV's DNN module, the runtime every build has. Depthwise
// convolutions larger than 3x3 run on our own layer (see DepthwiseConvolution).
class OpenCvNet final : public NeuralNet {
public:
    static std::unique_ptr<NeuralNet> load(const std::filesystem::path& file, int channels, int height, int width,
                                           const std::vector<std::string>& outputs);

    Runtime runtime() const override { return Runtime::openCv; }
    bool run() override;

private:
    OpenCvNet(int channels, int height, int width);

    cv::dnn::Net net_;
    cv::Mat blob_;  // a header over the input
    std::vector<cv::String> names_;
    std::vector<cv::Mat> results_;
};
