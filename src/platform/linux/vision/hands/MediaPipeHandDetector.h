#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/vision/HandDetector.h"
#include "platform/linux/vision/nets/NeuralNet.h"
#include "platform/linux/vision/hands/PalmDetector.h"

// Hand joints with MediaPipe's two-stage hand pipeline: the palm detector finds palms
// anywhere in the searched region, from about a twelfth of the picture's height
// upward, and the hand-landmark (lite) model places the joints in a square around
// each, turned so the hand points up. The palm model is the costly step, so it runs
// on every other call, once: on the square around the whole region, then on smaller
// overlapping squares of it in turn (for a 1280 x 720 frame nine squares, so a small
// hand is found within eighteen frames, a large one sooner). A hand found in one call
// is followed in the next through the square its joints give, so a held hand is seen
// on every frame. Body-pose wrists, where given, add squares reaching past the wrist
// along the forearm. The landmark model scores each hand once and gives no score per
// joint: that score is every joint's confidence. When the search is limited to a
// region, the square around that region is tried as well.
class MediaPipeHandDetector final : public HandDetector {
public:
    static constexpr int kInput = 224;
    static constexpr int kJoints = 21;
    // Hands the model scores below this are not hands.
    static constexpr float kPresence = 0.5f;
    // The palm search runs on one call in this many.
    static constexpr unsigned kPalmEvery = 2;
    // Nor, in the squares of the palm search and those that follow a hand, hands
    // scored below this: there, fur and leaves score up to 0.89, held-up hands 0.97.
    static constexpr float kSearchPresence = 0.9f;

    // A square of the frame the model looks at: top-left image pixels (continuous,
    // pixel centres at +0.5), `up` the unit direction in the frame that becomes the
    // square's top.
    struct Crop {
        cv::Point2f centre;
        float side = 0;
        cv::Point2f up{0, -1};
        float presence = kPresence;  // the least score of a hand in it
    };

    // The default models live in ModelFiles::folder(). The palm model is
    // `handdetect.onnx` beside the landmark model; without it hands are found only
    // at the wrists of the poses given.
    explicit MediaPipeHandDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    MediaPipeHandDetector(const std::filesystem::path& model, NeuralNet::Runtime runtime = NeuralNet::fastest());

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
    // The square around the hand of a palm: reaching from the palm towards the
    // fingers, turned so the wrist is at the bottom.
    static Crop palmCrop(const PalmDetector::Palm& palm);
    // The square that follows a hand to the next frame, from its joints (frame image
    // pixels, in HandPose::Joint order): around them, turned from the wrist towards
    // the middle finger's knuckle.
    static Crop followCrop(const std::array<cv::Point2f, kJoints>& joints);
    // The squares the palm search looks at in turn inside an area (image pixels),
    // after the square around the whole area: squares of
    // the area's shorter side, then two thirds of that and so on, down to the size
    // that finds a hand a twelfth of the frame's height; each row overlapping by a
    // fifth. None when the whole area's square finds such hands already.
    static std::vector<cv::Rect2f> searchSquares(const cv::Rect2f& area, float frameHeight);
    // Where a point of the model's input (continuous input pixels) lies in the frame.
    static cv::Point2f toFrame(const Crop& crop, const cv::Point2f& input);
    // One hand from the model's 21 (x, y, z) input-pixel joints and its presence score:
    // joints normalised to `region` (video coordinates of a width x height frame).
    static HandPose decode(const std::array<float, 3 * kJoints>& joints, float presence, const Crop& crop,
                           int width, int height, const QRectF& region);

private:
    std::optional<HandPose> look(const VideoFrame& frame, const Crop& crop, const QRectF& region);
    // The squares around the palms of this call's part of the palm search.
    void palmCrops(const VideoFrame& frame, const cv::Rect2f& area, std::vector<Crop>& crops);

    std::mutex mutex_;
    std::unique_ptr<NeuralNet> net_;
    PalmDetector palms_;
    cv::Mat square_;  // the turned square, reused
    cv::Mat part_;    // the frame under a square (a hand's or the palm search's) in BGR, reused
    bool available_ = false;
    // The hands found last call, to follow, and the frame size they were found in.
    std::vector<Crop> followed_;
    cv::Size followedIn_;
    size_t nextSquare_ = 0;
    unsigned calls_ = 0;
};
