/*
 * Turns a face crop into a unit-length feature vector. print() cuts the crop out of the frame,
 * coarsens it on request and hands it to printOf(), which finds the landmarks, moves eyes and
 * mouth to fixed places on a square chip and runs the network. If the landmark fit gives no
 * points, the whole crop is stretched to the chip instead. Failures, exceptions among them, come
 * back as an empty result.
 */
#include "platform/linux/vision/FaceRecognitionPrinter.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

constexpr int kChip = 192;
// The network takes BGR values less the means of its training pictures.
const cv::Vec3f kMeans(103.939f, 116.779f, 123.68f);

// Where the eye centres and the mouth centre sit on the chip the network was trained on.
const cv::Point2f kRightEye(0.335f * kChip, 0.40f * kChip);
// On the 192-pixel chip the eyes sit at about (64.3, 76.8) and (127.7, 76.8).
const cv::Point2f kLeftEye(0.665f * kChip, 0.40f * kChip);
const cv::Point2f kMouth(0.5f * kChip, 0.72f * kChip);

// Both ends are included: 36 to 41 averages six points. The caller must make sure that `to` is a
// valid index.
cv::Point2f mean(const std::vector<cv::Point2f>& points, size_t from, size_t to) {
    cv::Point2f sum(0, 0);
    for (size_t i = from; i <= to; ++i) sum += points[i];
    return sum * (1.0f / float(to - from + 1));
}

}  // namespace

FaceRecognitionPrinter::FaceRecognitionPrinter(std::shared_ptr<DlibLandmarkDetector> landmarks,
                                               NeuralNet::Runtime runtime)
    : FaceRecognitionPrinter(ModelFiles::path("faceres.onnx"), std::move(landmarks), runtime) {}

FaceRecognitionPrinter::FaceRecognitionPrinter(const std::filesystem::path& model,
                                               std::shared_ptr<DlibLandmarkDetector> landmarks,
                                               NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kChip, kChip)),
      landmarks_(landmarks ? std::move(landmarks) : std::make_shared<DlibLandmarkDetector>()) {
    // printOf() copies printSize floats from the first output, so a network of another shape must
    // count as unavailable.
    available_ = net_ && net_->outputs().size() == 1 && net_->outputs()[0].size == size_t(printSize);
}

std::optional<FeaturePrint> FaceRecognitionPrinter::print(const VideoFrame& frame, const QRectF& crop, bool far) {
    if (!available_ || !frame.valid()) return std::nullopt;
    try {
        const QRect part = VideoGeometry::toImageRect(VideoGeometry::clipToUnit(crop), frame.width(), frame.height());
        if (part.width() < 20 || part.height() < 20) return std::nullopt;
        cv::Mat bgr = FrameImages::toBgr(frame, cv::Rect(part.x(), part.y(), part.width(), part.height()));
        if (bgr.empty()) return std::nullopt;
        // Shrinking to 40 pixels wide and enlarging again removes fine detail but keeps the size:
        // 200 by 250 goes through 40 by 50 and back. The lower bound of 1 keeps a very wide, flat
        // crop from rounding to zero rows.
        if (far) {
            cv::Mat small;
            const double s = 40.0 / bgr.cols;
            cv::resize(bgr, small, cv::Size(40, std::max(1, int(std::lround(bgr.rows * s)))), 0, 0, cv::INTER_LINEAR);
            cv::resize(small, bgr, bgr.size(), 0, 0, cv::INTER_LINEAR);
        }
        return printOf(bgr);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<FeaturePrint> FaceRecognitionPrinter::printOf(const cv::Mat& bgr) {
    if (!available_ || bgr.empty() || bgr.type() != CV_8UC3) return std::nullopt;
    try {
        cv::Mat grey;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        // The face fills the crop; the landmark model expects a box from brows to chin.
        const float w = float(bgr.cols), h = float(bgr.rows);
        // A crop of 200 by 200 gives a box at (16, 20), 168 pixels on each side.
        const auto points = landmarks_->shape(grey, cv::Rect2f(0.08f * w, 0.1f * h, 0.84f * w, 0.84f * h));
        cv::Mat chip;
        if (points.size() == 68) {
            const std::vector<cv::Point2f> from = {mean(points, 36, 41), mean(points, 42, 47), mean(points, 48, 67)};
            const std::vector<cv::Point2f> to = {kRightEye, kLeftEye, kMouth};
            // Rotation, one common scale and a shift are fitted, so the face is not sheared or
            // stretched. Three point pairs are more than these four unknowns need, so the points
            // may land slightly off their targets.
            const cv::Mat transform = cv::estimateAffinePartial2D(from, to);
            if (transform.empty()) return std::nullopt;
            cv::warpAffine(bgr, chip, transform, cv::Size(kChip, kChip), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        } else {
            cv::resize(bgr, chip, cv::Size(kChip, kChip), 0, 0, cv::INTER_AREA);
        }
        // Held until the return, so that another call cannot run the network between this run and
        // the copying of its output. The landmark fit and the warp stay outside the lock.
        std::lock_guard lock(mutex_);
        if (!net_->setBgrImage(chip, kMeans) || !net_->run()) return std::nullopt;
        FeaturePrint print;
        print.revision = revision();
        const float* features = net_->outputs()[0].data;
        print.values.assign(features, features + printSize);
        double squares = 0;
        for (float v : print.values) {
            if (!std::isfinite(v)) return std::nullopt;
            squares += double(v) * v;
        }
        // An all-zero vector has no direction and cannot be scaled to length 1. Otherwise values
        // such as (3, 4) become (0.6, 0.8), and the dot product of two prints is their cosine
        // similarity.
        if (!(squares > 0)) return std::nullopt;
        const float scale = float(1 / std::sqrt(squares));
        for (float& v : print.values) v *= scale;
        return print;
    } catch (...) {
        return std::nullopt;
    }
}
