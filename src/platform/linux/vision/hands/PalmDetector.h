#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/linux/vision/nets/NeuralNet.h"

// Palms with MediaPipe's palm detector (256-pixel input): a box around each palm
// and seven points on it, of which the wrist and the middle finger's knuckle give
// the hand's direction. Looks at one square of a picture at a time; a palm is found
// from about a twentieth of the square's side upward. Not thread safe.
class PalmDetector {
public:
    static constexpr int kInput = 256;
    // Palms the model scores below this are not palms.
    static constexpr float kScore = 0.5f;

    struct Palm {
        cv::Rect2f box;  // picture pixels
        cv::Point2f wrist;
        cv::Point2f middleKnuckle;
        float score = 0;
    };

    explicit PalmDetector(NeuralNet::Runtime runtime = NeuralNet::fastest());
    PalmDetector(const std::filesystem::path& model, NeuralNet::Runtime runtime);

    bool available() const { return net_ != nullptr; }

    // The palms in a square of a BGR picture (top-left pixels; parts of the square
    // outside the picture are black), the surest first, overlaps merged.
    std::vector<Palm> palms(const cv::Mat& bgr, const cv::Rect2f& square);

    // One decoded anchor: the model's 19 numbers (score first, then the box and the
    // seven points in input pixels) at anchor `index` of the square.
    static Palm decode(const float* values, int index, const cv::Rect2f& square);
    static int anchors();

private:
    std::unique_ptr<NeuralNet> net_;
    cv::Mat input_;  // the square at the model's size, reused
};
