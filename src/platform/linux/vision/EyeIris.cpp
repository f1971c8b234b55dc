/*
 * Maps the eye into a small level square, runs the network on it and carries the iris point back
 * to frame pixels through the inverse of the same mapping. Both directions come from one matrix,
 * so tilt, scale and mirroring are undone together. A step that fails ends the call with an empty
 * result.
 */
#include "platform/linux/vision/EyeIris.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

// 71 points of the eye's contours and brow, then the iris's centre and four
// points on its rim, each x, y and depth in the square's pixels.
constexpr size_t kPoints = 76;
constexpr size_t kIrisCentre = 71;

const NeuralNet::Output* pointsOutput(const NeuralNet& net) {
    for (const auto& output : net.outputs())
        if (output.size == kPoints * 3) return &output;
    return nullptr;
}

}  // namespace

EyeIris::EyeIris(NeuralNet::Runtime runtime) : EyeIris(ModelFiles::path("iris.onnx"), runtime) {}

EyeIris::EyeIris(const std::filesystem::path& model, NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kInput, kInput)) {
    // A model that loads but has no output of 228 values is dropped here, so available() turns
    // false and centre() returns early.
    if (net_ && !pointsOutput(*net_)) net_.reset();
}

std::optional<cv::Point2f> EyeIris::centre(const VideoFrame& frame, cv::Point2f leftCorner, cv::Point2f rightCorner,
                                           bool personsLeft) {
    if (!net_ || !frame.valid()) return std::nullopt;
    const cv::Point2f axis = rightCorner - leftCorner;
    const double width = cv::norm(axis);
    // Coinciding corners would make side zero and the scale below infinite.
    if (!std::isfinite(width) || width < 2) return std::nullopt;
    const double side = kCrop * width;
    const cv::Point2d middle = (leftCorner + rightCorner) * 0.5f;
    // Frame pixels to the level square, the person's left eye mirrored.
    const double angle = std::atan2(axis.y, axis.x);
    const double scale = kInput / side;
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    const double mirror = personsLeft ? -1 : 1;
    cv::Matx23d toSquare(mirror * c, mirror * s, 0, -s, c, 0);
    // The shift puts the eye's middle at (32, 32). With corners at (100, 50) and (130, 50), side
    // is 69 and scale about 0.93, so the right corner lands at x = 46, or at 18 when mirrored.
    toSquare(0, 2) = kInput / 2.0 - (toSquare(0, 0) * middle.x + toSquare(0, 1) * middle.y);
    toSquare(1, 2) = kInput / 2.0 - (toSquare(1, 0) * middle.x + toSquare(1, 1) * middle.y);
    if (!FrameImages::warpedSquare(frame, toSquare, middle, side, kInput, cv::BORDER_REPLICATE, part_, input_))
        return std::nullopt;
    if (!net_->setImage(input_, 1.0f / 255, 0) || !net_->run()) return std::nullopt;
    const NeuralNet::Output* points = pointsOutput(*net_);
    if (!points) return std::nullopt;
    // Three floats per point put the centre's x at index 213 and its y at 214; the depth is not
    // used.
    const float* iris = points->data + 3 * kIrisCentre;
    if (!std::isfinite(iris[0]) || !std::isfinite(iris[1])) return std::nullopt;
    cv::Matx23d back;
    cv::invertAffineTransform(toSquare, back);
    return cv::Point2f(float(back(0, 0) * iris[0] + back(0, 1) * iris[1] + back(0, 2)),
                       float(back(1, 0) * iris[0] + back(1, 1) * iris[1] + back(1, 2)));
}
