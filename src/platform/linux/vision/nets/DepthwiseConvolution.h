#pragma once

#include <opencv2/dnn.hpp>

// A depthwise convolution layer for OpenCV's DNN module. OpenCV 4.6 has a fast path
// for 3x3 depthwise kernels only; larger ones (the 5x5 kernels of the MediaPipe
// models) fall back to a general convolution that is several times slower. While an
// Override lives, nets read and run for the first time take this layer for depthwise
// convolutions of kernels larger than 3x3, and OpenCV's own for everything else.
class DepthwiseConvolution final : public cv::dnn::Layer {
public:
    class Override {
    public:
        Override();
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
    };

    // Null when the parameters are not a depthwise convolution this layer handles.
    static cv::Ptr<cv::dnn::Layer> tryCreate(cv::dnn::LayerParams& params);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int requiredOutputs,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays internals) override;

private:
    explicit DepthwiseConvolution(const cv::dnn::LayerParams& params);

    int kernelH_ = 0, kernelW_ = 0, strideH_ = 1, strideW_ = 1;
    int padTop_ = 0, padLeft_ = 0, padBottom_ = 0, padRight_ = 0;
    std::vector<float> padded_;
};
