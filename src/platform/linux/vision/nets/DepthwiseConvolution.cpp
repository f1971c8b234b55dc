/*
 * Swaps in a layer of our own for depthwise convolutions with larger kernels while an Override
 * lives, and computes it on the CPU one channel at a time. The factory function asks tryCreate
 * first and falls back to OpenCV's layer when it returns null. tryCreate turns away the parameters
 * that getMemoryShapes and forward do not handle, so those two rely on its checks. padded_ is
 * scratch kept between runs, so one layer must not run on two threads at once.
 */
#include "platform/linux/vision/nets/DepthwiseConvolution.h"

#include <algorithm>
#include <cstring>

#include <opencv2/dnn/all_layers.hpp>

namespace {

// Calls OpenCV's create directly: asking the factory for "Convolution" would lead back here.
cv::Ptr<cv::dnn::Layer> createConvolution(cv::dnn::LayerParams& params) {
    if (auto own = DepthwiseConvolution::tryCreate(params)) return own;
    return cv::dnn::ConvolutionLayer::create(params);
}

// A two-value (height, width) or one-value parameter; false when absent or of another size.
bool pair(const cv::dnn::LayerParams& params, const char* name, int& h, int& w) {
    if (!params.has(name)) return false;
    const cv::dnn::DictValue& v = params.get(name);
    if (v.size() == 1) h = w = v.get<int>(0);
    else if (v.size() == 2) h = v.get<int>(0), w = v.get<int>(1);
    else return false;
    return true;
}

}  // namespace

// OpenCV stacks the registrations of a type and uses the newest; unregistering takes off the
// newest, so its own layer returns. The registry is shared by the whole process, so nets built on
// other threads meanwhile are affected too.
DepthwiseConvolution::Override::Override() { cv::dnn::LayerFactory::registerLayer("Convolution", createConvolution); }

DepthwiseConvolution::Override::~Override() { cv::dnn::LayerFactory::unregisterLayer("Convolution"); }

cv::Ptr<cv::dnn::Layer> DepthwiseConvolution::tryCreate(cv::dnn::LayerParams& params) {
    if (params.blobs.empty() || params.blobs.size() > 2) return nullptr;
    const cv::Mat& weights = params.blobs[0];
    // Depthwise weights are {channels, 1, height, width}: 32 channels of 5x5 are {32, 1, 5, 5}
    // with group 32. The 1 is the number of input channels each filter sees.
    if (weights.dims != 4 || weights.type() != CV_32F || weights.size[1] != 1) return nullptr;
    const int channels = weights.size[0];
    if (params.get<int>("group", 1) != channels || params.get<int>("num_output", channels) != channels) return nullptr;
    if (params.blobs.size() == 2 && int(params.blobs[1].total()) != channels) return nullptr;
    int dh = 1, dw = 1;
    // A missing dilation means 1. Whatever forward does not compute goes back to OpenCV rather
    // than being ignored.
    if ((params.has("dilation") && (!pair(params, "dilation", dh, dw) || dh != 1 || dw != 1)) ||
        params.has("pad_mode") || params.has("adj") || params.has("out_pad"))
        return nullptr;
    if (weights.size[2] <= 3 && weights.size[3] <= 3) return nullptr;  // OpenCV's own fast path
    cv::Ptr<DepthwiseConvolution> layer(new DepthwiseConvolution(params));
    layer->kernelH_ = weights.size[2];
    layer->kernelW_ = weights.size[3];
    if (params.has("stride") && !pair(params, "stride", layer->strideH_, layer->strideW_)) return nullptr;
    if (params.has("pad")) {
        const cv::dnn::DictValue& pad = params.get("pad");
        // Four values are read as top, left, bottom, right; one or two apply equally to opposite
        // sides.
        if (pad.size() == 4) {
            layer->padTop_ = pad.get<int>(0), layer->padLeft_ = pad.get<int>(1);
            layer->padBottom_ = pad.get<int>(2), layer->padRight_ = pad.get<int>(3);
        } else if (pair(params, "pad", layer->padTop_, layer->padLeft_)) {
            layer->padBottom_ = layer->padTop_, layer->padRight_ = layer->padLeft_;
        } else {
            return nullptr;
        }
    }
    // A zero stride would divide by zero in the output shape, and negative padding would place the
    // copied rows outside padded_.
    if (layer->strideH_ < 1 || layer->strideW_ < 1 || layer->padTop_ < 0 || layer->padLeft_ < 0 ||
        layer->padBottom_ < 0 || layer->padRight_ < 0)
        return nullptr;
    return layer;
}

DepthwiseConvolution::DepthwiseConvolution(const cv::dnn::LayerParams& params) : Layer(params) {
    setParamsFrom(params);
}

bool DepthwiseConvolution::getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int,
                                           std::vector<cv::dnn::MatShape>& outputs,
                                           std::vector<cv::dnn::MatShape>&) const {
    CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == blobs[0].size[0]);
    const auto& s = inputs[0];
    // Whole steps only, the remainder is dropped: height 64 with padding 1 and 2, kernel 5 and
    // stride 2 gives 62 / 2 + 1 = 32.
    const int h = (s[2] + padTop_ + padBottom_ - kernelH_) / strideH_ + 1;
    const int w = (s[3] + padLeft_ + padRight_ - kernelW_) / strideW_ + 1;
    CV_Assert(h > 0 && w > 0);
    outputs.assign(1, cv::dnn::MatShape{s[0], s[1], h, w});
    // False tells OpenCV that the output must not share the input's memory.
    return false;
}

void DepthwiseConvolution::forward(cv::InputArrayOfArrays inputArrays, cv::OutputArrayOfArrays outputArrays,
                                   cv::OutputArrayOfArrays) {
    std::vector<cv::Mat> inputs, outputs;
    inputArrays.getMatVector(inputs);
    outputArrays.getMatVector(outputs);
    const cv::Mat& in = inputs[0];
    cv::Mat& out = outputs[0];
    const int batch = in.size[0], channels = in.size[1], inH = in.size[2], inW = in.size[3];
    const int outH = out.size[2], outW = out.size[3];
    const int padH = inH + padTop_ + padBottom_, padW = inW + padLeft_ + padRight_;
    // Cleared once per run: each channel overwrites the same inner area, so the border stays zero
    // for all of them.
    padded_.assign(size_t(padH) * size_t(padW), 0.0f);
    const float* weights = blobs[0].ptr<float>();
    const float* bias = blobs.size() > 1 ? blobs[1].ptr<float>() : nullptr;
    std::vector<float> row(static_cast<size_t>(outW));
    for (int n = 0; n < batch; ++n)
        for (int c = 0; c < channels; ++c) {
            const float* src = in.ptr<float>(n, c);
            float* dst = out.ptr<float>(n, c);
            for (int y = 0; y < inH; ++y)
                std::memcpy(&padded_[size_t(y + padTop_) * size_t(padW) + size_t(padLeft_)], src + size_t(y) * size_t(inW),
                            sizeof(float) * size_t(inW));
            const float* k = weights + size_t(c) * size_t(kernelH_ * kernelW_);
            const float b = bias ? bias[c] : 0.0f;
            // Each output row starts as the bias, then every kernel weight adds a whole shifted
            // input row to it. This keeps the innermost loop a plain run over floats instead of a
            // small kernel sum per pixel.
            for (int oy = 0; oy < outH; ++oy) {
                std::fill(row.begin(), row.end(), b);
                for (int ky = 0; ky < kernelH_; ++ky) {
                    // With stride 2, output row 3 and kernel row 1 read padded row 7. The shape
                    // formula keeps the last row and column read inside the padded plane.
                    const float* line = &padded_[size_t(oy * strideH_ + ky) * size_t(padW)];
                    for (int kx = 0; kx < kernelW_; ++kx) {
                        const float w = k[ky * kernelW_ + kx];
                        const float* p = line + kx;
                        // The branch for stride 1 reads neighbouring floats, which a compiler can
                        // vectorise more easily than strided reads.
                        if (strideW_ == 1)
                            for (int ox = 0; ox < outW; ++ox) row[size_t(ox)] += w * p[ox];
                        else
                            for (int ox = 0; ox < outW; ++ox) row[size_t(ox)] += w * p[ox * strideW_];
                    }
                }
                std::memcpy(dst + size_t(oy) * size_t(outW), row.data(), sizeof(float) * size_t(outW));
            }
        }
}
