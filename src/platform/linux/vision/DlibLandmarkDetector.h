#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/vision/LandmarkDetector.h"

class EyeIris;
class FaceMeshEyes;

// Face landmarks with dlib's 68-point shape predictor on the luma plane. For the
// per-frame eye check, the eye contours of the face mesh where its model is
// installed: they hold still where dlib's swing, above all behind glasses.
// Pupils are the dark centre of each eye contour; in the analysis, for faces
// whose look is judged, where the mesh and the iris model are installed, the
// iris centre the model finds within the mesh's eye corners, laid onto the
// 68-point eye.
class DlibLandmarkDetector final : public LandmarkDetector {
public:
    DlibLandmarkDetector();  // the system's 68-point model
    explicit DlibLandmarkDetector(const std::filesystem::path& model);
    ~DlibLandmarkDetector() override;

    bool available() const override;
    std::vector<FaceLandmarks> landmarks(const VideoFrame& frame, const std::vector<FaceObservation>& faces) override;
    // With the face mesh installed, its eyes alone, on the face turned upright
    // (see meshEyePoints): no 68-point fit.
    std::vector<FaceLandmarks> eyeLandmarks(const VideoFrame& frame, const std::vector<FaceObservation>& faces) override;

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
    // The per-frame check turns a face upright by the tilt of the mesh's last
    // eyes while that lies within this many degrees of the analysis's tilt.
    static constexpr double kTrackedTilt = 15;
    // Irises are read only on faces with an eye at least this wide (pixels
    // between its corners): the measurement takes no pupil from narrower eyes.
    static constexpr double kIrisFrom = 13;

private:
    // The mesh's twelve eye points; empty when it is not installed, fails or
    // finds no face there. `roll`: the analysis's tilt of the face.
    std::vector<cv::Point2f> meshEyePoints(const VideoFrame& frame, const cv::Rect2f& box, std::optional<double> roll);

    // The 68-point fits of `faces`; with `irises`, pupils where the iris model
    // finds them (see irisPupils).
    std::vector<FaceLandmarks> fitted(const VideoFrame& frame, const std::vector<FaceObservation>& faces, bool irises);
    // Replaces the dark-centre pupils in `marks` by the iris centres read within
    // the mesh's eye corners of the face in `box`, placed at the same share of
    // the 68-point eye's width (`eyes`: its points 36...47, top-left pixels).
    // Leaves `marks` as it is where the mesh or the iris model is missing or fails.
    void irisPupils(const VideoFrame& frame, const cv::Rect2f& box, double roll, const cv::Point2f* eyes,
                    FaceLandmarks& marks);

    struct Model;
    std::unique_ptr<Model> model_;
    // Loaded on first use: the analysis and the face printer need none.
    std::mutex meshLock_;
    std::unique_ptr<FaceMeshEyes> mesh_;
    bool meshTried_ = false;
    // The tilt of the mesh's last eyes and the box they were read in: the next
    // frame of the same face is turned upright by it, as MediaPipe tracks.
    double meshRoll_ = 0;
    cv::Rect2f meshBox_;
    // The analysis's own mesh and iris model, loaded on first use: the per-frame
    // check runs beside it on another thread.
    std::mutex irisLock_;
    std::unique_ptr<FaceMeshEyes> irisMesh_;
    std::unique_ptr<EyeIris> iris_;
    bool irisTried_ = false;
};
