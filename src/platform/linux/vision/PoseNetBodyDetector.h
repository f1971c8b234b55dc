#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include <opencv2/objdetect.hpp>

#include "platform/vision/BodyDetector.h"
#include "platform/linux/vision/nets/NeuralNet.h"

// People's joints with the PoseNet (MobileNet) model and its multi-person decoding;
// upper bodies are built from the shoulders and head of each pose, with OpenCV's
// upper-body cascade standing in when the pose model is missing.
class PoseNetBodyDetector final : public BodyDetector {
public:
    explicit PoseNetBodyDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    PoseNetBodyDetector(const std::filesystem::path& model, const std::filesystem::path& cascade,
                        NeuralNet::Runtime runtime = NeuralNet::fastest());

    bool available() const override { return available_; }
    std::vector<BodyPose> bodies(const VideoFrame& frame) override;
    std::vector<QRectF> upperBodies(const VideoFrame& frame) override;
    std::vector<QRectF> upperBodies(const VideoFrame& frame, const std::vector<BodyPose>& found) override;

    // The head-and-shoulders box of one pose (video coordinates of a picture with this
    // aspect); empty when the pose lacks a head or shoulders.
    static QRectF upperBody(const BodyPose& pose, double aspect);

private:
    std::vector<BodyPose> decode(const VideoFrame& frame);
    std::vector<QRectF> cascadeUpperBodies(const VideoFrame& frame);

    std::mutex mutex_;
    std::unique_ptr<NeuralNet> net_;
    cv::Mat square_;  // the letterboxed input, reused
    cv::CascadeClassifier cascade_;
    bool available_ = false;
    bool cascadeLoaded_ = false;
};
