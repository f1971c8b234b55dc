#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include <opencv2/core.hpp>

#include "platform/vision/FaceDetector.h"
#include "platform/linux/vision/nets/NeuralNet.h"

// Face rectangles with the 256-pixel BlazeFace long-range model, on the whole frame
// and on every region: a region, smaller than the frame, goes into the same input
// and so is seen in more detail, which is what regions are searched for. Textures
// and animal heads can score like faces; a candidate the model is not sure of must
// also pass a second look by the 128-pixel short-range model on a square around it,
// once per face and batch. Yaw and pitch come from fitting the six face key points to a generic head.
class BlazeFaceDetector final : public FaceDetector {
public:
    // The default models live in ModelFiles::folder().
    explicit BlazeFaceDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    BlazeFaceDetector(const std::filesystem::path& model, const std::filesystem::path& secondLookModel,
                      NeuralNet::Runtime runtime = NeuralNet::fastest());

    bool available() const override { return available_; }
    std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                    const std::vector<QRectF>& regions) override;

    void setFocalLength(double pictureWidths) override;

    // A candidate counts as a face when the model scores it at least `threshold` and
    // the second look, on a square `lookAround` times its size, at least
    // `lookThreshold`; one scored `sure` or more needs no second look (measured with
    // peeklid-face-acceptance: no false face scored above 0.86).
    static constexpr float threshold = 0.6f;
    static constexpr float sure = 0.9f;
    static constexpr double lookAround = 2;
    static constexpr float lookThreshold = 0.75f;

    // For calibration: every face of one search that the model scores at least
    // `minScore`, before the second look; and the second look's score for a face.
    std::vector<FaceObservation> candidates(const VideoFrame& frame, const QRectF& region, float minScore);
    float recheck(const VideoFrame& frame, const QRectF& box);

private:
    std::vector<FaceObservation> search(const VideoFrame& frame, const QRectF& region, float minScore, NeuralNet& net,
                                        cv::Mat& square);
    float lookAgain(const VideoFrame& frame, const QRectF& box);

    std::mutex mutex_;
    std::unique_ptr<NeuralNet> net_;
    std::unique_ptr<NeuralNet> look_;
    // The part's planes scaled to fit, and the letterboxed input; reused.
    cv::Mat luma_, chroma_, square_, lookSquare_;
    std::vector<std::pair<QRectF, float>> looked_;  // second looks of this batch
    bool available_ = false;
    double focal_ = 0.714;  // picture widths
};
