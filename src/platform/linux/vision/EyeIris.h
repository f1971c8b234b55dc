#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/camera/VideoFrame.h"
#include "platform/linux/vision/nets/NeuralNet.h"

// The iris centre of one eye with MediaPipe's iris model (64-pixel input), read
// on a square around the eye's corners turned level along them, as MediaPipe
// crops it from the face mesh's corners. The model knows the eye on the
// picture's left (the person's right); the other eye is read mirrored. Not
// thread safe.
class EyeIris {
public:
    static constexpr int kInput = 64;
    // The square's side, as a multiple of the distance between the eye's corners.
    static constexpr double kCrop = 2.3;

    explicit EyeIris(NeuralNet::Runtime runtime = NeuralNet::fastest());
    EyeIris(const std::filesystem::path& model, NeuralNet::Runtime runtime);

    bool available() const { return net_ != nullptr; }

    // The iris centre (top-left pixels) of the eye whose corners the picture
    // shows at `leftCorner` and `rightCorner` (top-left pixels); `personsLeft`:
    // the person's left eye, on the picture's right. Empty on failure.
    std::optional<cv::Point2f> centre(const VideoFrame& frame, cv::Point2f leftCorner, cv::Point2f rightCorner,
                                      bool personsLeft);

private:
    std::unique_ptr<NeuralNet> net_;
    cv::Mat part_;   // the frame around the eye in BGR, reused
    cv::Mat input_;  // the level square at the model's size, reused
};
