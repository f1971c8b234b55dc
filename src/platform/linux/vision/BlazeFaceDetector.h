#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include <opencv2/core.hpp>

#include "platform/FaceDetector.h"
#include "platform/linux/vision/NeuralNet.h"

// Face rectangles with the BlazeFace models: the 256-pixel long-range model on the
// whole frame, the 128-pixel short-range model on smaller regions. Yaw and pitch come
// from fitting the six face key points to a generic head.
class BlazeFaceDetector final : public FaceDetector {
public:
    // The default models live in ModelFiles::folder().
    explicit BlazeFaceDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    BlazeFaceDetector(const std::filesystem::path& wholeModel, const std::filesystem::path& regionModel,
                      NeuralNet::Runtime runtime = NeuralNet::fastest());

    bool available() const override { return available_; }
    std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                    const std::vector<QRectF>& regions) override;

    void setFocalLength(double pictureWidths) override;

    // Scores at or above this count as faces.
    void setThreshold(float threshold) { threshold_ = threshold; }

private:
    std::vector<FaceObservation> search(const VideoFrame& frame, const QRectF& region);

    std::mutex mutex_;
    std::unique_ptr<NeuralNet> whole_;
    std::unique_ptr<NeuralNet> region_;
    cv::Mat wholeSquare_, regionSquare_;  // the letterboxed inputs, reused
    bool available_ = false;
    float threshold_ = 0.6f;
    double focal_ = 0.714;  // picture widths
};
