/*
 * Turns and scales the face into an upright square, runs the mesh on it, and takes twelve of its
 * points back to frame pixels through the inverse mapping. The network must offer both the mesh
 * and a face confidence, and the confidence is tested before a point is read. Unless the caller
 * asks for the mesh's own corners, the eyes are then narrowed along their axes in frame pixels, so
 * a tilted face is handled too.
 */
#include "platform/linux/vision/FaceMeshEyes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

constexpr size_t kMeshPoints = 468;
// The mesh's points for the 68-point model's 36...47: each eye's outer corner,
// upper lid (two), inner corner, lower lid (two), as the 68-point model runs.
constexpr std::array<int, 12> kEyePoints = {33, 160, 158, 133, 153, 144, 362, 385, 387, 263, 373, 380};

// Outputs are told apart by their number of values, not by name or position; the first match is
// taken.
const NeuralNet::Output* outputOfSize(const NeuralNet& net, size_t size) {
    for (const auto& output : net.outputs())
        if (output.size == size) return &output;
    return nullptr;
}
const NeuralNet::Output* meshOutput(const NeuralNet& net) { return outputOfSize(net, kMeshPoints * 3); }
// The model's confidence that the square holds a face, 0...1.
const NeuralNet::Output* faceOutput(const NeuralNet& net) { return outputOfSize(net, 1); }

// Each eye's points drawn in along the eye, about its middle, to the 68-point
// model's corner spread.
void toCornerConvention(std::vector<cv::Point2f>& eyes) {
    for (size_t first = 0; first < eyes.size(); first += 6) {
        cv::Point2f middle(0, 0);
        for (size_t i = first; i < first + 6; ++i) middle += eyes[i] * (1.0f / 6);
        const cv::Point2f axis = eyes[first + 3] - eyes[first];
        const double length = cv::norm(axis);
        // Without a length there is no direction to draw in along, so such an eye stays as it is;
        // the negated test also catches NaN.
        if (!(length > 0)) continue;
        const cv::Point2f along = axis * float(1 / length);
        for (size_t i = first; i < first + 6; ++i) {
            const float reach = (eyes[i] - middle).dot(along);
            // The factor is 1 - 0.88 = 0.12. In an eye 30 pixels wide with its middle halfway,
            // each corner has a reach of 15 and moves in by 1.8, leaving 26.4. Distances across
            // the axis, and so the lid opening, do not change.
            eyes[i] -= along * (reach * float(1 - 1 / FaceMeshEyes::kCornerSpread));
        }
    }
}

}  // namespace

FaceMeshEyes::FaceMeshEyes(NeuralNet::Runtime runtime) : FaceMeshEyes(ModelFiles::path("facemesh.onnx"), runtime) {}

FaceMeshEyes::FaceMeshEyes(const std::filesystem::path& model, NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kInput, kInput)) {
    if (net_ && !(meshOutput(*net_) && faceOutput(*net_))) net_.reset();
}

std::vector<cv::Point2f> FaceMeshEyes::eyes(const VideoFrame& frame, const cv::Rect2f& box, double roll,
                                            Corners corners) {
    // The negated comparison rejects a NaN box size as well as a tiny one.
    if (!net_ || !frame.valid() || !(box.width > 1 && box.height > 1) || !std::isfinite(roll)) return {};
    const double side = kCrop * std::max(box.width, box.height);
    const cv::Point2d centre(box.x + box.width / 2.0, box.y + box.height / 2.0);
    // Frame pixels to the upright square.
    cv::Matx23d toSquare = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), roll, kInput / side);
    // The rotation leaves the face's centre where it was in the frame; this shift takes it to (96,
    // 96). A box of 100 by 120 gives a side of 180 and a scale of about 1.07.
    toSquare(0, 2) += kInput / 2.0 - centre.x;
    toSquare(1, 2) += kInput / 2.0 - centre.y;
    if (!FrameImages::warpedSquare(frame, toSquare, centre, side, kInput, cv::BORDER_CONSTANT, part_, input_))
        return {};
    if (!net_->setImage(input_, 1.0f / 255, 0) || !net_->run()) return {};
    const NeuralNet::Output* mesh = meshOutput(*net_);
    const NeuralNet::Output* face = faceOutput(*net_);
    if (!mesh || !face || !(face->data[0] >= kFace)) return {};

    cv::Matx23d back;
    cv::invertAffineTransform(toSquare, back);
    std::vector<cv::Point2f> eyes;
    eyes.reserve(kEyePoints.size());
    for (const int index : kEyePoints) {
        const float* p = mesh->data + 3 * index;
        // One bad point discards all twelve, since the narrowing step and the 68-point order both
        // rely on full groups of six.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return {};
        eyes.emplace_back(float(back(0, 0) * p[0] + back(0, 1) * p[1] + back(0, 2)),
                          float(back(1, 0) * p[0] + back(1, 1) * p[1] + back(1, 2)));
    }
    if (corners == Corners::asTheLandmarkModel) toCornerConvention(eyes);
    return eyes;
}
