#include "platform/linux/vision/BlazeFaceDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/AnchorMath.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

// One anchor's answer.
struct Raw {
    cv::Rect2f box;  // image pixels of the frame
    std::array<cv::Point2f, 6> keys;
    float score;
};

struct Pose {
    double yaw = 0, pitch = 0;
};

constexpr int kSide = 256;
constexpr int kLookSide = 128;

using AnchorMath::iou;
using AnchorMath::sigmoid;

// Yaw and pitch of the head from the six key points (eyes, nose tip, mouth, ear
// tragions; the person's right first) in frame pixels: a perspective fit of a
// generic head, y down, `focal` in pixels. The fit runs in a camera turned to look
// straight at the middle of the face's box, so the angles are the head's turn
// relative to the line of sight and a face looking into the camera reads 0
// wherever it sits.
Pose headPose(const std::array<cv::Point2f, 6>& keys, const cv::Rect2f& box, int width, int height, double focal) {
    static const std::vector<cv::Point3f> head = {
        {-33, -35, 30}, {33, -35, 30}, {0, 0, 0}, {0, 35, 20}, {-75, -30, 100}, {75, -30, 100}};
    // The turn that brings the line of sight onto the axis: about y, then about x.
    const double cx = width / 2.0, cy = height / 2.0;
    const double sx = (box.x + box.width / 2 - cx) / focal, sy = (box.y + box.height / 2 - cy) / focal;
    const double a = std::atan(sx), b = std::atan2(sy, std::hypot(sx, 1.0));
    const cv::Matx33d turnY(std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a));
    const cv::Matx33d turnX(1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b));
    const cv::Matx33d toSight = turnX * turnY;
    std::vector<cv::Point2f> image;
    image.reserve(keys.size());
    for (const auto& k : keys) {
        const cv::Vec3d ray = toSight * cv::Vec3d((k.x - cx) / focal, (k.y - cy) / focal, 1);
        if (ray[2] <= 1e-6) return {};
        image.emplace_back(float(focal * ray[0] / ray[2]), float(focal * ray[1] / ray[2]));
    }
    const cv::Matx33d camera(focal, 0, 0, 0, focal, 0, 0, 0, 1);
    cv::Vec3d rvec, tvec(0, 0, 1000);
    if (!cv::solvePnP(head, image, camera, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_EPNP)) return {};
    cv::solvePnP(head, image, camera, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // Where the nose points (toward the camera is -z in the head's frame).
    const cv::Vec3d d = r * cv::Vec3d(0, 0, -1);
    Pose pose;
    pose.yaw = std::atan2(d[0], -d[2]) * 180.0 / M_PI;
    pose.pitch = std::atan2(-d[1], -d[2]) * 180.0 / M_PI;
    return pose;
}

}  // namespace

BlazeFaceDetector::BlazeFaceDetector(NeuralNet::Runtime runtime)
    : BlazeFaceDetector(ModelFiles::path("blazeface-back.onnx"), ModelFiles::path("blazeface-front.onnx"), runtime) {}

BlazeFaceDetector::BlazeFaceDetector(const std::filesystem::path& model, const std::filesystem::path& secondLookModel,
                                     NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kSide, kSide)),
      look_(NeuralNet::load(secondLookModel, runtime, 3, kLookSide, kLookSide)) {
    // Both must be the expected models: four heads, one score and one box head per grid.
    auto fourHeads = [](const std::unique_ptr<NeuralNet>& net) {
        return net && net->outputs().size() == 4 &&
               std::all_of(net->outputs().begin(), net->outputs().end(),
                           [](const NeuralNet::Output& o) { return o.shape.size() == 4; });
    };
    available_ = fourHeads(net_) && fourHeads(look_);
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
    // One second look per face and batch: the searches of a batch mostly find the same faces.
    looked_.clear();
    for (size_t i = 0; i < regions.size(); ++i) {
        try {
            for (const auto& face : search(frame, regions[i], threshold, *net_, square_)) {
                if (face.confidence >= sure) {
                    results[i].push_back(face);
                    continue;
                }
                float again = -1;
                for (const auto& [box, score] : looked_)
                    if (VideoGeometry::intersectionOverUnion(box, face.box) > 0.5) again = score;
                if (again < 0) {
                    again = lookAgain(frame, face.box);
                    looked_.emplace_back(face.box, again);
                }
                if (again >= lookThreshold) results[i].push_back(face);
            }
        } catch (...) {
            results[i].clear();
        }
    }
    return results;
}

std::vector<FaceObservation> BlazeFaceDetector::candidates(const VideoFrame& frame, const QRectF& region,
                                                           float minScore) {
    if (!available_ || !frame.valid()) return {};
    std::lock_guard lock(mutex_);
    try {
        return search(frame, region, minScore, *net_, square_);
    } catch (...) {
        return {};
    }
}

float BlazeFaceDetector::recheck(const VideoFrame& frame, const QRectF& box) {
    if (!available_ || !frame.valid()) return 0;
    std::lock_guard lock(mutex_);
    try {
        return lookAgain(frame, box);
    } catch (...) {
        return 0;
    }
}

float BlazeFaceDetector::lookAgain(const VideoFrame& frame, const QRectF& box) {
    const double side = lookAround * std::max(box.width() * frame.width(), box.height() * frame.height());
    const QRectF square(box.center().x() - side / 2 / frame.width(), box.center().y() - side / 2 / frame.height(),
                        side / frame.width(), side / frame.height());
    float best = 0;
    for (const auto& face : search(frame, square, 0.2f, *look_, lookSquare_))
        if (VideoGeometry::intersectionOverUnion(face.box, box) > 0.3) best = std::max(best, face.confidence);
    return best;
}

std::vector<FaceObservation> BlazeFaceDetector::search(const VideoFrame& frame, const QRectF& region, float minScore,
                                                       NeuralNet& net, cv::Mat& square) {
    const QRectF clipped = VideoGeometry::clipToUnit(region);
    const QRect part = VideoGeometry::toImageRect(clipped, frame.width(), frame.height());
    if (part.width() < 8 || part.height() < 8) return {};
    const int side = net.width();

    // Letterbox the part into the square (top left), so faces keep their shape.
    // The planes are scaled first and only the scaled pixels turned into colour.
    const int x0 = part.x() & ~1, y0 = part.y() & ~1;
    const int x1 = std::min((part.x() + part.width() + 1) & ~1, frame.width() & ~1);
    const int y1 = std::min((part.y() + part.height() + 1) & ~1, frame.height() & ~1);
    if (x1 - x0 < 8 || y1 - y0 < 8) return {};
    const QRect even(x0, y0, x1 - x0, y1 - y0);
    const double scale = double(side) / std::max(even.width(), even.height());
    const cv::Size fitted(std::clamp(2 * int(std::lround(even.width() * scale / 2)), 2, side),
                          std::clamp(2 * int(std::lround(even.height() * scale / 2)), 2, side));
    const int interpolation = scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR;
    const cv::Mat luma(even.height(), even.width(), CV_8UC1,
                       const_cast<uint8_t*>(frame.luma()) + size_t(y0) * frame.lumaBytesPerRow() + x0,
                       size_t(frame.lumaBytesPerRow()));
    const cv::Mat chroma(even.height() / 2, even.width() / 2, CV_8UC2,
                         const_cast<uint8_t*>(frame.chroma()) + size_t(y0 / 2) * frame.chromaBytesPerRow() + x0,
                         size_t(frame.chromaBytesPerRow()));
    cv::resize(luma, luma_, fitted, 0, 0, interpolation);
    cv::resize(chroma, chroma_, cv::Size(fitted.width / 2, fitted.height / 2), 0, 0, interpolation);
    square.create(side, side, CV_8UC3);
    square.setTo(cv::Scalar::all(0));
    cv::Mat inside = square(cv::Rect(cv::Point(0, 0), fitted));
    cv::cvtColorTwoPlane(luma_, chroma_, inside, cv::COLOR_YUV2BGR_NV12);
    // Scale from square pixels back to the frame: per axis, as the even sizes round.
    const float toFrameX = float(even.width()) / float(fitted.width);
    const float toFrameY = float(even.height()) / float(fitted.height);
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

    std::vector<Raw> raws;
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
                    if (score < minScore) continue;
                    auto value = [&](int k) { return b[(a * 16 + k) * plane + y * grid + x]; };
                    const float ax = (x + 0.5f) * side / grid, ay = (y + 0.5f) * side / grid;
                    const float cx = ax + value(0), cy = ay + value(1), w = value(2), h = value(3);
                    Raw c;
                    c.score = score;
                    c.box = cv::Rect2f((cx - w / 2) * toFrameX + float(x0), (cy - h / 2) * toFrameY + float(y0),
                                       w * toFrameX, h * toFrameY);
                    for (int k = 0; k < 6; ++k)
                        c.keys[size_t(k)] = {(ax + value(4 + 2 * k)) * toFrameX + float(x0),
                                             (ay + value(5 + 2 * k)) * toFrameY + float(y0)};
                    raws.push_back(c);
                }
            }
        }
    }
    // Overlapping candidates of one face are blended, weighted by score.
    std::sort(raws.begin(), raws.end(), [](auto& l, auto& r) { return l.score > r.score; });
    std::vector<FaceObservation> found;
    std::vector<bool> used(raws.size(), false);
    for (size_t i = 0; i < raws.size(); ++i) {
        if (used[i]) continue;
        Raw sum{};
        float weight = 0;
        for (size_t j = i; j < raws.size(); ++j) {
            if (used[j] || iou(raws[i].box, raws[j].box) < 0.3f) continue;
            used[j] = true;
            const float w = raws[j].score;
            weight += w;
            sum.box.x += w * raws[j].box.x;
            sum.box.y += w * raws[j].box.y;
            sum.box.width += w * raws[j].box.width;
            sum.box.height += w * raws[j].box.height;
            for (size_t k = 0; k < 6; ++k) sum.keys[k] += w * raws[j].keys[k];
        }
        cv::Rect2f box(sum.box.x / weight, sum.box.y / weight, sum.box.width / weight, sum.box.height / weight);
        std::array<cv::Point2f, 6> keys;
        for (size_t k = 0; k < 6; ++k) keys[k] = sum.keys[k] / weight;
        // Faces in the letterbox padding do not exist.
        if (box.x + box.width / 2 > float(x1) || box.y + box.height / 2 > float(y1)) continue;
        FaceObservation face;
        face.box = VideoGeometry::fromImagePixels(QRectF(box.x, box.y, box.width, box.height), frame.width(),
                                                  frame.height());
        face.confidence = raws[i].score;
        const Pose pose = headPose(keys, box, frame.width(), frame.height(), focal_ * frame.width());
        face.yaw = pose.yaw;
        face.pitch = pose.pitch;
        // The eyes in frame pixels, y down: the person's right eye first.
        face.roll = std::atan2(keys[1].y - keys[0].y, keys[1].x - keys[0].x) * 180.0 / M_PI;
        found.push_back(face);
    }
    return found;
}
