#pragma once

#include <filesystem>
#include <mutex>

#include <opencv2/dnn.hpp>

#include "platform/FaceDetector.h"

// Face rectangles with the BlazeFace models: the 256-pixel long-range model on the
// whole frame, the 128-pixel short-range model on smaller regions. Yaw and pitch come
// from fitting the six face key points to a generic head.
class BlazeFaceDetector final : public FaceDetector {
public:
    // The default models live in ModelFiles::folder().
    BlazeFaceDetector();
    BlazeFaceDetector(const std::filesystem::path& wholeModel, const std::filesystem::path& regionModel);

    bool available() const override { return available_; }
    std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                    const std::vector<QRectF>& regions) override;

    // Scores at or above this count as faces.
    void setThreshold(float threshold) { threshold_ = threshold; }

private:
    std::vector<FaceObservation> search(const VideoFrame& frame, const QRectF& region);

    std::mutex mutex_;
    cv::dnn::Net whole_;
    cv::dnn::Net region_;
    bool available_ = false;
    float threshold_ = 0.6f;
};
