#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/vision/LandmarkDetector.h"

// Face landmarks with dlib's 68-point shape predictor on the luma plane. Pupils are
// the dark centre of each eye contour.
class DlibLandmarkDetector final : public LandmarkDetector {
public:
    DlibLandmarkDetector();  // the system's 68-point model
    explicit DlibLandmarkDetector(const std::filesystem::path& model);
    ~DlibLandmarkDetector() override;

    bool available() const override;
    std::vector<FaceLandmarks> landmarks(const VideoFrame& frame, const std::vector<FaceObservation>& faces) override;

    // The 68 points (top-left image pixels, pixel centres at +0.5) of the face in
    // `box` of a grey image; empty on failure.
    std::vector<cv::Point2f> shape(const cv::Mat& grey, const cv::Rect2f& box) const;
    // The same for a face tilted by `roll` degrees (clockwise as seen): fitted on
    // the face turned upright, where the model holds, and turned back.
    std::vector<cv::Point2f> levelledShape(const cv::Mat& grey, const cv::Rect2f& box, double roll) const;

    // The darkest spot inside an eye contour (top-left image pixels).
    static cv::Point2f pupil(const cv::Mat& grey, const std::vector<cv::Point2f>& eye);

    // Faces tilted at least this much are fitted upright: the model, trained on
    // upright faces, loses the eyes of a face tilted 35 degrees.
    static constexpr double kLevelFrom = 30;

private:
    struct Model;
    std::unique_ptr<Model> model_;
};
