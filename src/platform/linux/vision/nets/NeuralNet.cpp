/*
 * Picks the runtime for a model and holds what the runtimes share: the input buffer, the filling
 * of it from pictures, and the lookup of outputs. A caller loads a net, fills the input, calls run
 * and then reads the outputs. The load function turns away bad sizes and missing files before any
 * runtime sees them.
 */
#include "platform/linux/vision/nets/NeuralNet.h"

#include "platform/linux/vision/nets/OpenCvNet.h"
#if PEEKLID_ONNXRUNTIME
#include "platform/linux/vision/nets/OnnxRuntimeNet.h"
#endif

// Negative sizes are clamped because as size_t they would ask for an enormous buffer. The buffer
// must not be resized later: the runtimes' tensors point into it.
NeuralNet::NeuralNet(int channels, int height, int width)
    : input_(size_t(std::max(channels, 0)) * size_t(std::max(height, 0)) * size_t(std::max(width, 0)), 0.0f),
      channels_(channels),
      height_(height),
      width_(width) {}

NeuralNet::Runtime NeuralNet::fastest() { return builtIn(Runtime::onnxRuntime) ? Runtime::onnxRuntime : Runtime::openCv; }

bool NeuralNet::builtIn(Runtime runtime) {
#if PEEKLID_ONNXRUNTIME
    constexpr bool onnxRuntime = true;
#else
    constexpr bool onnxRuntime = false;
#endif
    return runtime == Runtime::openCv || onnxRuntime;
}

const char* NeuralNet::name(Runtime runtime) { return runtime == Runtime::onnxRuntime ? "onnxruntime" : "opencv"; }

std::unique_ptr<NeuralNet> NeuralNet::load(const std::filesystem::path& file, Runtime runtime, int channels,
                                           int height, int width, const std::vector<std::string>& outputs) {
    if (channels < 1 || height < 1 || width < 1) return nullptr;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    switch (runtime) {
    // A runtime that is not built in gives null; there is no silent switch to the other.
    case Runtime::onnxRuntime:
#if PEEKLID_ONNXRUNTIME
        return OnnxRuntimeNet::load(file, channels, height, width, outputs);
#else
        return nullptr;
#endif
    case Runtime::openCv:
        return OpenCvNet::load(file, channels, height, width, outputs);
    }
    return nullptr;
}

bool NeuralNet::setImage(const cv::Mat& bgr, float scale, float mean) {
    if (channels_ != 3 || bgr.type() != CV_8UC3 || bgr.rows != height_ || bgr.cols != width_) return false;
    toPlanes(bgr, scale, mean, input_.data());
    return true;
}

// Splits interleaved pixels into planes: for 2 x 2 pixels red starts at float 0, green at 4, blue
// at 8. Rows are fetched one by one since a cropped picture has gaps between them.
void NeuralNet::toPlanes(const cv::Mat& bgr, float scale, float mean, float* planes) {
    const size_t plane = size_t(bgr.rows) * size_t(bgr.cols);
    float* r = planes;
    float* g = planes + plane;
    float* b = planes + 2 * plane;
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* p = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x, p += 3) {
            *b++ = (float(p[0]) - mean) * scale;
            *g++ = (float(p[1]) - mean) * scale;
            *r++ = (float(p[2]) - mean) * scale;
        }
    }
}

bool NeuralNet::setBgrImage(const cv::Mat& bgr, const cv::Vec3f& means) {
    if (channels_ != 3 || bgr.type() != CV_8UC3 || bgr.rows != height_ || bgr.cols != width_) return false;
    const size_t plane = size_t(bgr.rows) * size_t(bgr.cols);
    // Plane c takes channel c, so the order stays blue, green, red, unlike toPlanes.
    float* planes[3] = {input_.data(), input_.data() + plane, input_.data() + 2 * plane};
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* p = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x, p += 3)
            for (int c = 0; c < 3; ++c) *planes[c]++ = float(p[c]) - means[c];
    }
    return true;
}

// Searches in the order of outputs_, so a part that fits several names gives the earliest.
const NeuralNet::Output* NeuralNet::output(std::string_view part) const {
    for (const auto& o : outputs_)
        if (o.name.find(part) != std::string::npos) return &o;
    return nullptr;
}
