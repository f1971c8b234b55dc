#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include <opencv2/core.hpp>

#include "platform/vision/FacePrinter.h"
#include "platform/linux/vision/nets/NeuralNet.h"

class DlibLandmarkDetector;

// Feature prints from a face-description MobileNet: the 1024 features of its
// global pooling, scaled to length 1 (Euclidean distance; the same person mostly
// within 0.9, others mostly beyond 1.0), run on a 192x192 chip of the face,
// levelled and scaled from its eye and mouth landmarks.
class FaceRecognitionPrinter final : public FacePrinter {
public:
    // The default model in ModelFiles::folder(); `landmarks` may be shared.
    explicit FaceRecognitionPrinter(std::shared_ptr<DlibLandmarkDetector> landmarks = nullptr,
                                    NeuralNet::Runtime runtime = NeuralNet::fastest());
    FaceRecognitionPrinter(const std::filesystem::path& model, std::shared_ptr<DlibLandmarkDetector> landmarks,
                           NeuralNet::Runtime runtime = NeuralNet::fastest());

    bool available() const override { return available_; }
    // The revision of the prints this model makes (1 was an older model's).
    static constexpr int modelRevision = 2;
    static constexpr int printSize = 1024;

    int revision() const override { return modelRevision; }
    std::optional<FeaturePrint> print(const VideoFrame& frame, const QRectF& crop, bool far) override;

    // The print of a BGR picture filled by one face.
    std::optional<FeaturePrint> printOf(const cv::Mat& bgr);

private:
    std::mutex mutex_;
    std::unique_ptr<NeuralNet> net_;
    std::shared_ptr<DlibLandmarkDetector> landmarks_;
    bool available_ = false;
};
