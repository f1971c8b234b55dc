#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

// One neural model, loaded once and run on the calling thread: a float input of
// shape {1, channels, height, width} in, float tensors out. The runtime that runs
// it is chosen when it is loaded; the detectors' pre- and post-processing is the
// same for every runtime. Not thread safe: callers serialise runs.
class NeuralNet {
public:
    enum class Runtime { onnxRuntime, openCv };

    struct Output {
        std::string name;
        std::vector<int64_t> shape;
        const float* data = nullptr;  // valid until the next run
        size_t size = 0;
    };

    // ONNX Runtime when this build has it, else OpenCV's DNN module.
    static Runtime fastest();
    static bool builtIn(Runtime runtime);
    static const char* name(Runtime runtime);  // "onnxruntime", "opencv"

    // The model in `file` on `runtime`, with the given outputs in that order (every
    // output of the model when empty), run once on zeros to prove it takes the input.
    // Null when the file is missing or not such a model, or the runtime is not built in.
    static std::unique_ptr<NeuralNet> load(const std::filesystem::path& file, Runtime runtime, int channels,
                                           int height, int width, const std::vector<std::string>& outputs = {});

    virtual ~NeuralNet() = default;
    NeuralNet(const NeuralNet&) = delete;
    NeuralNet& operator=(const NeuralNet&) = delete;

    virtual Runtime runtime() const = 0;

    int channels() const { return channels_; }
    int height() const { return height_; }
    int width() const { return width_; }
    // The input, plane by plane; the runtime reads it from here, no copy in between.
    float* input() { return input_.data(); }
    // Fills the input from a BGR picture of the input's size: RGB planes of
    // (value - mean) * scale. False when the picture does not fit.
    bool setImage(const cv::Mat& bgr, float scale, float mean);
    // Fills the input from a BGR picture of the input's size: BGR planes, each
    // channel less its own mean. False when the picture does not fit.
    bool setBgrImage(const cv::Mat& bgr, const cv::Vec3f& means);
    // RGB planes of a BGR picture, (value - mean) * scale, into `planes` (3 x rows x cols floats).
    static void toPlanes(const cv::Mat& bgr, float scale, float mean, float* planes);

    // Runs the model on the input; false on failure. Output buffers are reused.
    virtual bool run() = 0;
    const std::vector<Output>& outputs() const { return outputs_; }
    // The first output whose name contains `part`; null when none does.
    const Output* output(std::string_view part) const;

protected:
    NeuralNet(int channels, int height, int width);

    std::vector<float> input_;
    std::vector<Output> outputs_;

private:
    int channels_, height_, width_;
};
