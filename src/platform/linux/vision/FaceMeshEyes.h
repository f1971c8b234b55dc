#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/camera/VideoFrame.h"
#include "platform/linux/vision/nets/NeuralNet.h"

// The eye contours of MediaPipe's face mesh (192-pixel input), given as the
// 68-point model's eye points 36 to 47. The mesh's eyelids hold still where the
// 68-point fit swings, above all behind glasses. Not thread safe.
class FaceMeshEyes {
public:
    static constexpr int kInput = 192;
    // The square the mesh reads, as a multiple of the face box's larger side.
    static constexpr double kCrop = 1.5;
    // The mesh's eye corners lie this much farther apart than the 68-point
    // model's; the eye readings' windows are sized for the latter.
    static constexpr double kCornerSpread = 1 / 0.88;
    // Below this confidence that the square holds a face, the mesh is not read.
    static constexpr float kFace = 0.5f;

    explicit FaceMeshEyes(NeuralNet::Runtime runtime = NeuralNet::fastest());
    FaceMeshEyes(const std::filesystem::path& model, NeuralNet::Runtime runtime);

    bool available() const { return net_ != nullptr; }

    // Where the eye corners are given: drawn in to the 68-point model's spread
    // (for readings sized for it), or where the mesh puts them.
    enum class Corners { asTheLandmarkModel, asTheMesh };

    // The twelve eye points (top-left pixels, the 68-point order) of the face in
    // `box` (top-left pixels) of `frame`, read on the face turned upright by
    // `roll` degrees (clockwise as seen); empty on failure or where the mesh
    // sees no face.
    std::vector<cv::Point2f> eyes(const VideoFrame& frame, const cv::Rect2f& box, double roll,
                                  Corners corners = Corners::asTheLandmarkModel);

private:
    std::unique_ptr<NeuralNet> net_;
    cv::Mat part_;   // the frame around the face in BGR, reused
    cv::Mat input_;  // the upright square at the model's size, reused
};
