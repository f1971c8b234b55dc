/*
 * Finds palms in one square of a picture: the square is scaled into the model's input, the net
 * runs once, and each anchor whose raw score passes the threshold is decoded back to picture
 * pixels. Overlapping finds are then merged into one. A model that did not load, or whose output
 * has another size, leaves net_ null, and palms() then returns an empty list. input_ is scratch
 * shared by successive calls, so calls on one detector must not overlap.
 */
#include "platform/linux/vision/hands/PalmDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/AnchorMath.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

constexpr int kValues = 19;  // score, box (4), seven points (14)
constexpr float kOverlap = 0.3f;

// The model's anchors, in its output order: a 32 x 32 grid with two per cell, a
// 16 x 16 grid with two, an 8 x 8 grid with six; each cell's centre, 0...1.
const std::vector<cv::Point2f>& anchorCentres() {
    // Built at the first call and kept. The order of the loops is the index: 2048 + 512 + 384 =
    // 2944 anchors, with index 2048 the first of the 16 x 16 grid, at 0.5 / 16 = 0.03125 both
    // ways.
    static const std::vector<cv::Point2f> centres = [] {
        std::vector<cv::Point2f> all;
        for (const auto& [cells, perCell] : {std::pair{32, 2}, std::pair{16, 2}, std::pair{8, 6}})
            for (int y = 0; y < cells; ++y)
                for (int x = 0; x < cells; ++x)
                    for (int k = 0; k < perCell; ++k)
                        all.emplace_back((float(x) + 0.5f) / float(cells), (float(y) + 0.5f) / float(cells));
        return all;
    }();
    return centres;
}

}  // namespace

PalmDetector::PalmDetector(NeuralNet::Runtime runtime) : PalmDetector(ModelFiles::path("handdetect.onnx"), runtime) {}

PalmDetector::PalmDetector(const std::filesystem::path& model, NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kInput, kInput)) {
    // palms() walks the output by bare pointer, 19 floats an anchor, so only a single output of
    // 2944 * 19 = 55936 floats is accepted.
    if (net_ && (net_->outputs().size() != 1 || net_->outputs()[0].size != size_t(anchors()) * kValues)) net_.reset();
}

int PalmDetector::anchors() { return int(anchorCentres().size()); }

// Offsets are in input pixels from the anchor's centre. With a square at x = 100 and 512 wide, a
// zero x offset at anchor 0 lands at 100 + 0.015625 * 512 = 108, and a box width of 64 becomes
// 128.
PalmDetector::Palm PalmDetector::decode(const float* values, int index, const cv::Rect2f& square) {
    const cv::Point2f anchor = anchorCentres()[size_t(index)];
    const float toPicture = square.width / kInput;
    const auto point = [&](int at) {
        const cv::Point2f inSquare(values[at] / kInput + anchor.x, values[at + 1] / kInput + anchor.y);
        return cv::Point2f(square.x + inSquare.x * square.width, square.y + inSquare.y * square.height);
    };
    const cv::Point2f centre = point(1);
    const cv::Size2f size(values[3] * toPicture, values[4] * toPicture);
    Palm palm;
    palm.box = cv::Rect2f(centre - cv::Point2f(size.width / 2, size.height / 2), size);
    palm.wrist = point(5);
    // Points are x, y pairs from value 5 on, so point 2 sits at values 9 and 10.
    palm.middleKnuckle = point(5 + 2 * 2);
    palm.score = AnchorMath::sigmoid(values[0]);
    return palm;
}

std::vector<PalmDetector::Palm> PalmDetector::palms(const cv::Mat& bgr, const cv::Rect2f& square) {
    if (!net_ || bgr.empty() || square.width < 8 || square.height < 8) return {};
    // The part of the square inside the picture, scaled into its place in the input.
    const cv::Rect inside = cv::Rect(cv::Point(int(std::floor(square.x)), int(std::floor(square.y))),
                                     cv::Point(int(std::ceil(square.br().x)), int(std::ceil(square.br().y)))) &
                            cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (inside.width < 2 || inside.height < 2) return {};
    const float scale = kInput / square.width;
    // A square reaching past the picture keeps its geometry: with x = -50 and width 200 the scale
    // is 1.28, and the picture starts at input column 64. Whole-pixel rounding can push an edge
    // slightly outside the input, hence the clipping.
    const cv::Rect into = cv::Rect(cv::Point(int(std::lround((float(inside.x) - square.x) * scale)),
                                             int(std::lround((float(inside.y) - square.y) * scale))),
                                   cv::Point(int(std::lround((float(inside.br().x) - square.x) * scale)),
                                             int(std::lround((float(inside.br().y) - square.y) * scale)))) &
                          cv::Rect(0, 0, kInput, kInput);
    if (into.width < 1 || into.height < 1) return {};
    input_.create(kInput, kInput, CV_8UC3);
    // The buffer still holds the last picture, which would show through wherever this one does not
    // reach.
    input_.setTo(cv::Scalar::all(0));
    cv::Mat place = input_(into);
    // The size already matches, so for an 8-bit BGR picture the resize writes straight into input_
    // through this header.
    cv::resize(bgr(inside), place, into.size(), 0, 0, into.width < inside.width ? cv::INTER_AREA : cv::INTER_LINEAR);
    if (!net_->setImage(input_, 1.0f / 127.5f, 127.5f) || !net_->run()) return {};

    const float* out = net_->outputs()[0].data;
    // The threshold as a raw score, the inverse of the sigmoid: 0.5 becomes log(1) = 0. Anchors
    // below it are dropped without being decoded.
    const float rawScore = std::log(kScore / (1 - kScore));
    std::vector<Palm> found;
    for (int i = 0; i < anchors(); ++i) {
        const float* values = out + size_t(i) * kValues;
        // Written as a negation so that a NaN score is dropped too.
        if (!(values[0] > rawScore)) continue;
        Palm palm = decode(values, i, square);
        if (palm.box.width > 0 && palm.box.height > 0 && std::isfinite(palm.box.x) && std::isfinite(palm.box.y))
            found.push_back(palm);
    }
    // Overlapping boxes are one palm: the surest of them, placed by the mean of all
    // weighted by their scores.
    std::sort(found.begin(), found.end(), [](const Palm& a, const Palm& b) { return a.score > b.score; });
    std::vector<Palm> merged;
    std::vector<bool> used(found.size(), false);
    for (size_t i = 0; i < found.size(); ++i) {
        if (used[i]) continue;
        float weight = 0;
        cv::Point2f tl, br, wrist, knuckle;
        // Starts at i so that the palm counts in its own mean. Overlap is measured against the
        // surest box, not the running mean, so a group cannot creep along a chain of boxes. Scores
        // 0.9 and 0.6 with left edges 100 and 110 give (90 + 66) / 1.5 = 104.
        for (size_t j = i; j < found.size(); ++j) {
            if (used[j] || AnchorMath::iou(found[i].box, found[j].box) < kOverlap) continue;
            used[j] = true;
            const float w = found[j].score;
            weight += w;
            tl += w * found[j].box.tl();
            br += w * found[j].box.br();
            wrist += w * found[j].wrist;
            knuckle += w * found[j].middleKnuckle;
        }
        // The score stays that of the surest find, which keeps the merged list in descending
        // order.
        Palm palm = found[i];
        palm.box = cv::Rect2f(tl / weight, br / weight);
        palm.wrist = wrist / weight;
        palm.middleKnuckle = knuckle / weight;
        merged.push_back(palm);
    }
    return merged;
}
