/*
 * Reads an ONNX model with OpenCV and runs it on the shared input buffer. Loading fills names_ and
 * outputs_ in the same order, so result i belongs to output i, and a dry run then sets the shapes.
 * Each run points the outputs at OpenCV's result matrices. Exceptions end here as null or false.
 */
#include "platform/linux/vision/nets/OpenCvNet.h"

#include "platform/linux/vision/nets/DepthwiseConvolution.h"

// The base class is built first, so input_ already has its final address when blob_ wraps it.
OpenCvNet::OpenCvNet(int channels, int height, int width)
    : NeuralNet(channels, height, width),
      blob_(std::vector<int>{1, channels, height, width}, CV_32F, input_.data()) {}

std::unique_ptr<NeuralNet> OpenCvNet::load(const std::filesystem::path& file, int channels, int height, int width,
                                           const std::vector<std::string>& outputs) {
    try {
        std::unique_ptr<OpenCvNet> net(new OpenCvNet(channels, height, width));
        // OpenCV makes the layers at the first run: the dry run below happens while
        // our depthwise layer stands in.
        const DepthwiseConvolution::Override depthwise;
        net->net_ = cv::dnn::readNetFromONNX(file.string());
        if (net->net_.empty()) return nullptr;
        if (outputs.empty()) net->names_ = net->net_.getUnconnectedOutLayersNames();
        else net->names_.assign(outputs.begin(), outputs.end());
        for (const auto& name : net->names_) net->outputs_.push_back(Output{name, {}, nullptr, 0});
        if (net->outputs_.empty() || !net->run()) return nullptr;
        return net;
    } catch (...) {
        return nullptr;
    }
}

bool OpenCvNet::run() {
    try {
        net_.setInput(blob_);
        net_.forward(results_, names_);
        if (results_.size() != outputs_.size()) return false;
        for (size_t i = 0; i < results_.size(); ++i) {
            const cv::Mat& result = results_[i];
            // Callers read an output as one flat row of floats, so other types and matrices with
            // gaps are refused.
            if (result.type() != CV_32F || !result.isContinuous()) return false;
            Output& out = outputs_[i];
            if (out.shape.empty()) {  // the first run: the shapes stay as they are
                for (int d = 0; d < result.dims; ++d) out.shape.push_back(result.size[d]);
                out.size = result.total();
            } else if (out.size != result.total()) {
                return false;
            }
            // Taken anew after each run, as OpenCV may put a result elsewhere.
            out.data = result.ptr<float>();
        }
        return true;
    } catch (...) {
        return false;
    }
}
