#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/BodyDetector.h"
#include "platform/HandDetector.h"
#include "platform/linux/vision/NeuralNet.h"

// Hand joints with the MediaPipe hand-landmark (lite) model. The model wants one hand
// filling an upright square, so the squares come from the body pose: one per wrist,
// reaching past the wrist along the forearm and turned so the forearm points up; the
// largest squares (nearest people) first, a few more than the hands wanted. When the
// search is limited to a region, the square around that region is tried as well.
// The model scores each hand once; that score is every joint's confidence.
class MediaPipeHandDetector final : public HandDetector {
public:
    static constexpr int kInput = 224;
    static constexpr int kJoints = 21;
    // Hands the model scores below this are not hands.
    static constexpr float kPresence = 0.5f;

    // A square of the frame the model looks at: top-left image pixels (continuous,
    // pixel centres at +0.5), `up` the unit direction in the frame that becomes the
    // square's top.
    struct Crop {
        cv::Point2f centre;
        float side = 0;
        cv::Point2f up{0, -1};
    };

    // The default model lives in ModelFiles::folder(); the wrists come from a PoseNet
    // body detector on the same runtime.
    explicit MediaPipeHandDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    MediaPipeHandDetector(const std::filesystem::path& model, std::shared_ptr<BodyDetector> bodies,
                          NeuralNet::Runtime runtime = NeuralNet::fastest());

    bool available() const override { return available_; }
    std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands) override;
    std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                const std::vector<BodyPose>& bodies) override;

    // The square around the hand at a wrist (frame image pixels), found from the elbow
    // or, without one, from the shoulder width with the hand held up. None when
    // neither gives a size.
    static std::optional<Crop> armCrop(const cv::Point2f& wrist, const std::optional<cv::Point2f>& elbow,
                                       float shoulderWidth);
    // The upright square around a region given in frame image pixels.
    static Crop regionCrop(const cv::Rect2f& region);
    // Where a point of the model's input (continuous input pixels) lies in the frame.
    static cv::Point2f toFrame(const Crop& crop, const cv::Point2f& input);
    // One hand from the model's 21 (x, y, z) input-pixel joints and its presence score:
    // joints normalised to `region` (video coordinates of a width x height frame).
    static HandPose decode(const std::array<float, 3 * kJoints>& joints, float presence, const Crop& crop,
                           int width, int height, const QRectF& region);

private:
    std::optional<HandPose> look(const VideoFrame& frame, const Crop& crop, const QRectF& region);

    std::mutex mutex_;
    std::unique_ptr<NeuralNet> net_;
    cv::Mat square_;  // the turned square, reused
    std::shared_ptr<BodyDetector> bodies_;
    bool available_ = false;
};
