#pragma once

#include <onnxruntime_cxx_api.h>

#include "platform/linux/vision/nets/NeuralNet.h"

// A model on ONNX Runtime: one session per model, made once, on one intra-op and
// one inter-op thread (more threads cost more CPU than they save on these small
// models), every graph optimisation, errors only in the log. The input tensor
// wraps the net's input buffer and the outputs are written into buffers made at
// the first run, so a run copies nothing and allocates nothing of ours.
class OnnxRuntimeNet final : public NeuralNet {
public:
    static std::unique_ptr<NeuralNet> load(const std::filesystem::path& file, int channels, int height, int width,
                                           const std::vector<std::string>& outputs);

    Runtime runtime() const override { return Runtime::onnxRuntime; }
    bool run() override;

private:
    OnnxRuntimeNet(int channels, int height, int width);

    Ort::MemoryInfo memory_{nullptr};
    Ort::Session session_{nullptr};
    Ort::Value inputTensor_{nullptr};
    std::string inputName_;
    std::vector<const char*> outputNames_;  // into outputs_[i].name
    std::vector<std::vector<float>> buffers_;
    std::vector<Ort::Value> outputTensors_;
};
