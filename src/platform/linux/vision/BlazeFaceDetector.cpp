#include "platform/linux/vision/BlazeFaceDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/ModelFiles.h"

namespace {

struct Candidate {
    cv::Rect2f box;  // image pixels of the frame
    std::array<cv::Point2f, 6> keys;
    float score;
};

float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-std::clamp(v, -80.0f, 80.0f))); }

float iou(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0;
}

// Yaw and pitch of the head from the six key points (eyes, nose tip, mouth, ear
// tragions; the person's right first) in frame pixels: a perspective fit of a
// generic head, camera looking along +z, y down, `focal` in pixels. The angles are
// taken relative to the line of sight through `centre`, the middle of the face's
// box, so that a face looking into the camera reads 0 wherever it sits.
std::pair<double, double> headPose(const std::array<cv::Point2f, 6>& keys, const cv::Point2f& centre, int width,
                                   int height, double focal) {
    static const std::vector<cv::Point3f> head = {
        {-33, -35, 30}, {33, -35, 30}, {0, 0, 0}, {0, 35, 20}, {-75, -30, 100}, {75, -30, 100}};
    const cv::Matx33d camera(focal, 0, width / 2.0, 0, focal, height / 2.0, 0, 0, 1);
    cv::Vec3d rvec, tvec(0, 0, 1000);
    std::vector<cv::Point2f> image(keys.begin(), keys.end());
    if (!cv::solvePnP(head, image, camera, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_EPNP)) return {0, 0};
    cv::solvePnP(head, image, camera, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // Where the nose points (toward the camera is -z in the head's frame), as
    // angles in the camera's frame, less the angles of the line of sight.
    const cv::Vec3d d = r * cv::Vec3d(0, 0, -1);
    const double sightX = std::atan((centre.x - width / 2.0) / focal);
    const double sightY = std::atan((centre.y - height / 2.0) / focal);
    const double yaw = (std::atan2(d[0], -d[2]) + sightX) * 180.0 / M_PI;
    const double pitch = (std::atan2(-d[1], -d[2]) - sightY) * 180.0 / M_PI;
    return {yaw, pitch};
}

}  // namespace

BlazeFaceDetector::BlazeFaceDetector(NeuralNet::Runtime runtime)
    : BlazeFaceDetector(ModelFiles::path("blazeface-back.onnx"), ModelFiles::path("blazeface-front.onnx"), runtime) {}

BlazeFaceDetector::BlazeFaceDetector(const std::filesystem::path& wholeModel,
                                     const std::filesystem::path& regionModel, NeuralNet::Runtime runtime)
    : whole_(NeuralNet::load(wholeModel, runtime, 3, 256, 256)),
      region_(NeuralNet::load(regionModel, runtime, 3, 128, 128)) {
    // Both must be the expected models: four heads, one score and one box head per grid.
    auto fourHeads = [](const std::unique_ptr<NeuralNet>& net) {
        return net && net->outputs().size() == 4 &&
               std::all_of(net->outputs().begin(), net->outputs().end(),
                           [](const NeuralNet::Output& o) { return o.shape.size() == 4; });
    };
    available_ = fourHeads(whole_) && fourHeads(region_);
}

void BlazeFaceDetector::setFocalLength(double pictureWidths) {
    std::lock_guard lock(mutex_);
    if (pictureWidths > 0 && std::isfinite(pictureWidths)) focal_ = pictureWidths;
}

std::vector<std::vector<FaceObservation>> BlazeFaceDetector::faces(const VideoFrame& frame,
                                                                   const std::vector<QRectF>& regions) {
    std::vector<std::vector<FaceObservation>> results(regions.size());
    if (!available_ || !frame.valid()) return results;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < regions.size(); ++i) {
        try {
            results[i] = search(frame, regions[i]);
        } catch (...) {
            results[i].clear();
        }
    }
    return results;
}

std::vector<FaceObservation> BlazeFaceDetector::search(const VideoFrame& frame, const QRectF& region) {
    const QRectF clipped = VideoGeometry::clipToUnit(region);
    const QRect part = VideoGeometry::toImageRect(clipped, frame.width(), frame.height());
    if (part.width() < 8 || part.height() < 8) return {};
    const bool wholeFrame = clipped.width() > 0.9 && clipped.height() > 0.9;
    NeuralNet& net = wholeFrame ? *whole_ : *region_;
    const int side = net.width();

    // Letterbox the part into a square (top left), so faces keep their shape.
    const cv::Mat bgr = FrameImages::toBgr(frame, cv::Rect(part.x(), part.y(), part.width(), part.height()));
    if (bgr.empty()) return {};
    const double scale = double(side) / std::max(bgr.cols, bgr.rows);
    cv::Mat& square = wholeFrame ? wholeSquare_ : regionSquare_;
    square.create(side, side, CV_8UC3);
    square.setTo(cv::Scalar::all(0));
    const cv::Size fitted(std::clamp(int(std::lround(bgr.cols * scale)), 1, side),
                          std::clamp(int(std::lround(bgr.rows * scale)), 1, side));
    cv::Mat inside = square(cv::Rect(cv::Point(0, 0), fitted));
    cv::resize(bgr, inside, fitted, 0, 0, cv::INTER_AREA);
    if (!net.setImage(square, float(1.0 / 127.5), 127.5f) || !net.run()) return {};
    // Two heads: 16x16 cells with 2 anchors and 8x8 cells with 6; scores have one
    // channel per anchor, boxes 16 channels per anchor.
    const NeuralNet::Output* scores[2] = {nullptr, nullptr};
    const NeuralNet::Output* boxes[2] = {nullptr, nullptr};
    for (const auto& out : net.outputs()) {
        const int64_t c = out.shape[1], g = out.shape[2];
        const int head = g == 16 ? 0 : 1;
        (c <= 6 ? scores : boxes)[head] = &out;
    }
    if (!scores[0] || !scores[1] || !boxes[0] || !boxes[1]) return {};

    std::vector<Candidate> candidates;
    const float toFrame = float(1.0 / scale);
    for (int head = 0; head < 2; ++head) {
        const int grid = int(scores[head]->shape[2]);
        const int anchors = int(scores[head]->shape[1]);
        if (scores[head]->size != size_t(anchors * grid * grid) || boxes[head]->size != size_t(16 * anchors * grid * grid))
            return {};
        const float* s = scores[head]->data;
        const float* b = boxes[head]->data;
        const int plane = grid * grid;
        for (int y = 0; y < grid; ++y) {
            for (int x = 0; x < grid; ++x) {
                for (int a = 0; a < anchors; ++a) {
                    const float score = sigmoid(s[a * plane + y * grid + x]);
                    if (score < threshold_) continue;
                    auto value = [&](int k) { return b[(a * 16 + k) * plane + y * grid + x]; };
                    const float ax = (x + 0.5f) * side / grid, ay = (y + 0.5f) * side / grid;
                    const float cx = ax + value(0), cy = ay + value(1), w = value(2), h = value(3);
                    Candidate c;
                    c.score = score;
                    c.box = cv::Rect2f((cx - w / 2) * toFrame + part.x(), (cy - h / 2) * toFrame + part.y(),
                                       w * toFrame, h * toFrame);
                    for (int k = 0; k < 6; ++k)
                        c.keys[size_t(k)] = {(ax + value(4 + 2 * k)) * toFrame + part.x(),
                                             (ay + value(5 + 2 * k)) * toFrame + part.y()};
                    candidates.push_back(c);
                }
            }
        }
    }
    // Overlapping candidates of one face are blended, weighted by score.
    std::sort(candidates.begin(), candidates.end(), [](auto& l, auto& r) { return l.score > r.score; });
    std::vector<FaceObservation> found;
    std::vector<bool> used(candidates.size(), false);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (used[i]) continue;
        Candidate sum{};
        float weight = 0;
        for (size_t j = i; j < candidates.size(); ++j) {
            if (used[j] || iou(candidates[i].box, candidates[j].box) < 0.3f) continue;
            used[j] = true;
            const float w = candidates[j].score;
            weight += w;
            sum.box.x += w * candidates[j].box.x;
            sum.box.y += w * candidates[j].box.y;
            sum.box.width += w * candidates[j].box.width;
            sum.box.height += w * candidates[j].box.height;
            for (size_t k = 0; k < 6; ++k) sum.keys[k] += w * candidates[j].keys[k];
        }
        cv::Rect2f box(sum.box.x / weight, sum.box.y / weight, sum.box.width / weight, sum.box.height / weight);
        std::array<cv::Point2f, 6> keys;
        for (size_t k = 0; k < 6; ++k) keys[k] = sum.keys[k] / weight;
        // Faces in the letterbox padding do not exist.
        if (box.x + box.width / 2 > part.x() + part.width() || box.y + box.height / 2 > part.y() + part.height())
            continue;
        FaceObservation face;
        face.box = VideoGeometry::fromImagePixels(QRectF(box.x, box.y, box.width, box.height), frame.width(),
                                                  frame.height());
        face.confidence = candidates[i].score;
        const cv::Point2f centre(box.x + box.width / 2, box.y + box.height / 2);
        auto [yaw, pitch] = headPose(keys, centre, frame.width(), frame.height(), focal_ * frame.width());
        face.yaw = yaw;
        face.pitch = pitch;
        found.push_back(face);
    }
    return found;
}
