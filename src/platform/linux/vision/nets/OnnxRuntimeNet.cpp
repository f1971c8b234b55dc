#include "platform/linux/vision/nets/OnnxRuntimeNet.h"

#include <array>
#include <cstdlib>

namespace {

// ONNX Runtime's official builds report their use to Microsoft over the network and
// keep a device id and an event cache in the home folder. Peeklid sends and keeps
// nothing of the kind. The switch counts only if set before the runtime starts; it is
// set when the program starts, before any thread that could read the environment.
const bool telemetryOff = setenv("ORT_DISABLE_TELEMETRY", "1", 1) == 0;

// One environment for the whole process, never destroyed: a session may be
// destroyed as late as static destruction, and needs its environment until then.
Ort::Env& environment() {
    static Ort::Env* const env = [] {
        auto* made = new Ort::Env(ORT_LOGGING_LEVEL_ERROR, "peeklid");
        made->DisableTelemetryEvents();  // and no events from this environment either way
        return made;
    }();
    return *env;
}

}  // namespace

OnnxRuntimeNet::OnnxRuntimeNet(int channels, int height, int width)
    : NeuralNet(channels, height, width), memory_(Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU)) {}

std::unique_ptr<NeuralNet> OnnxRuntimeNet::load(const std::filesystem::path& file, int channels, int height,
                                                int width, const std::vector<std::string>& outputs) {
    try {
        std::unique_ptr<OnnxRuntimeNet> net(new OnnxRuntimeNet(channels, height, width));
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(1)
            .SetInterOpNumThreads(1)
            .SetExecutionMode(ORT_SEQUENTIAL)
            .SetGraphOptimizationLevel(ORT_ENABLE_ALL)
            .SetLogSeverityLevel(ORT_LOGGING_LEVEL_ERROR);
        net->session_ = Ort::Session(environment(), file.c_str(), options);
        if (net->session_.GetInputCount() != 1) return nullptr;
        Ort::AllocatorWithDefaultOptions allocator;
        net->inputName_ = net->session_.GetInputNameAllocated(0, allocator).get();
        if (outputs.empty()) {
            for (size_t i = 0; i < net->session_.GetOutputCount(); ++i)
                net->outputs_.push_back(Output{net->session_.GetOutputNameAllocated(i, allocator).get(), {}, nullptr, 0});
        } else {
            for (const auto& name : outputs) net->outputs_.push_back(Output{name, {}, nullptr, 0});
        }
        if (net->outputs_.empty()) return nullptr;
        for (const auto& out : net->outputs_) net->outputNames_.push_back(out.name.c_str());

        const std::array<int64_t, 4> shape{1, channels, height, width};
        net->inputTensor_ = Ort::Value::CreateTensor<float>(net->memory_, net->input_.data(), net->input_.size(),
                                                            shape.data(), shape.size());
        // The first run lets ONNX Runtime make the outputs; their shapes size ours.
        const char* input = net->inputName_.c_str();
        std::vector<Ort::Value> first = net->session_.Run(Ort::RunOptions{nullptr}, &input, &net->inputTensor_, 1,
                                                          net->outputNames_.data(), net->outputNames_.size());
        net->buffers_.resize(first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            const auto info = first[i].GetTensorTypeAndShapeInfo();
            if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) return nullptr;
            Output& out = net->outputs_[i];
            out.shape = info.GetShape();
            out.size = info.GetElementCount();
            auto& buffer = net->buffers_[i];
            buffer.resize(out.size);
            out.data = buffer.data();
            net->outputTensors_.push_back(Ort::Value::CreateTensor<float>(net->memory_, buffer.data(), buffer.size(),
                                                                          out.shape.data(), out.shape.size()));
        }
        if (!net->run()) return nullptr;
        return net;
    } catch (...) {
        return nullptr;
    }
}

bool OnnxRuntimeNet::run() {
    try {
        const char* input = inputName_.c_str();
        session_.Run(Ort::RunOptions{nullptr}, &input, &inputTensor_, 1, outputNames_.data(), outputTensors_.data(),
                     outputTensors_.size());
        return true;
    } catch (...) {
        return false;
    }
}
