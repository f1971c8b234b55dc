/*
 * Finds hands by cutting turned squares out of the frame and running the landmark network on each.
 * Body poses give wrists, armCrop makes squares of them, look warps one square and reads the
 * network, and decode carries the joints back to the searched region. The public hands call
 * without poses detects bodies first and passes them to the other, which ranks the squares, runs
 * them under the mutex and removes hands seen twice. Geometry is done in frame image pixels with y
 * down, whereas the results use video coordinates with y up.
 */
#include "platform/linux/vision/MediaPipeHandDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/ModelFiles.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"

namespace {

constexpr float kJointSure = 0.2f;  // body joints weaker than this are not used

// With y running down, up (0, -1) gives right (1, 0); a turned square keeps the same handedness,
// so hands are not mirrored.
cv::Point2f right(const cv::Point2f& up) { return {-up.y, up.x}; }

// Video y counts from the bottom: y 0.75 in a frame 480 high is image row 120.
cv::Point2f imagePoint(const QPointF& video, int width, int height) {
    return {float(video.x() * width), float((1.0 - video.y()) * height)};
}

struct Found {
    HandPose hand;
    cv::Point2f wrist;  // frame image pixels
    float size = 0;     // largest extent of the joints, frame image pixels
};

}  // namespace

MediaPipeHandDetector::MediaPipeHandDetector(NeuralNet::Runtime runtime)
    : MediaPipeHandDetector(ModelFiles::path("handlandmark-lite.onnx"), std::make_shared<PoseNetBodyDetector>(runtime),
                            runtime) {}

MediaPipeHandDetector::MediaPipeHandDetector(const std::filesystem::path& model, std::shared_ptr<BodyDetector> bodies,
                                             NeuralNet::Runtime runtime)
    // The joints and the presence score, of the model's four outputs.
    : net_(NeuralNet::load(model, runtime, 3, kInput, kInput, {"Identity", "Identity_1"})),
      bodies_(std::move(bodies)) {
    // look and decode read 63 joint values and one score without further checks, so a model of
    // another shape must be refused here.
    available_ = net_ && net_->outputs()[0].size == size_t(3 * kJoints) && net_->outputs()[1].size == 1;
}

std::optional<MediaPipeHandDetector::Crop> MediaPipeHandDetector::armCrop(const cv::Point2f& wrist,
                                                                          const std::optional<cv::Point2f>& elbow,
                                                                          float shoulderWidth) {
    // A hand is about 0.8 forearms or 0.45 shoulder widths long and should fill about
    // 60 % of the square, the wrist low in it.
    if (elbow) {
        const cv::Point2f along = wrist - *elbow;
        const float forearm = float(cv::norm(along));
        // Under two pixels the direction from elbow to wrist is mostly noise, so the shoulders
        // decide instead.
        if (forearm >= 2) {
            const cv::Point2f up = along / forearm;
            // A forearm pointing at the camera looks short: the shoulders bound the size from below.
            const float side = std::max(1.4f * forearm, 0.7f * shoulderWidth);
            // A forearm of 100 with shoulders 150 apart gives a side of max(140, 105) = 140 and a
            // centre 42 pixels beyond the wrist.
            return Crop{wrist + up * (0.3f * side), side, up};
        }
    }
    // The caller passes 0 when a shoulder is missing, which ends here as no square.
    if (shoulderWidth < 2) return std::nullopt;
    const float side = 0.8f * shoulderWidth;
    const cv::Point2f up(0, -1);
    return Crop{wrist + up * (0.3f * side), side, up};
}

// The longer side is used so that the whole region fits in the square.
MediaPipeHandDetector::Crop MediaPipeHandDetector::regionCrop(const cv::Rect2f& region) {
    return {(region.tl() + region.br()) * 0.5f, std::max(region.width, region.height), {0, -1}};
}

// Offsets are taken from the input's middle, 112, and input y runs against `up`, hence the minus.
// With a side of 448, one input pixel is 2 frame pixels, so input (212, 12) lies 200 to the right
// of the centre and 200 towards the top.
cv::Point2f MediaPipeHandDetector::toFrame(const Crop& crop, const cv::Point2f& input) {
    const float s = crop.side / kInput;
    const float half = kInput / 2.0f;
    return crop.centre + right(crop.up) * (s * (input.x - half)) - crop.up * (s * (input.y - half));
}

HandPose MediaPipeHandDetector::decode(const std::array<float, 3 * kJoints>& joints, float presence, const Crop& crop,
                                       int width, int height, const QRectF& region) {
    HandPose hand;
    hand.confidence = presence;
    for (int k = 0; k < kJoints; ++k) {
        // Each joint takes three values; the third, its depth, is skipped.
        const cv::Point2f p = toFrame(crop, {joints[size_t(3 * k)], joints[size_t(3 * k + 1)]});
        const QPointF v = VideoGeometry::imageToVideo(QPointF(p.x, p.y), width, height);
        // The region must not be empty, which hands ensures. A joint outside it is kept, with a
        // coordinate below 0 or above 1.
        const QPointF inRegion((v.x() - region.x()) / region.width(), (v.y() - region.y()) / region.height());
        // The model's joints come in the same order as HandPose::Joint.
        hand.joints[HandPose::Joint(k)] = {inRegion, presence};
    }
    return hand;
}

// Called with mutex_ held, since it writes the shared square_ and the network's input and then
// reads its outputs.
std::optional<HandPose> MediaPipeHandDetector::look(const VideoFrame& frame, const Crop& crop, const QRectF& region) {
    // Only the frame's part under the (turned) square becomes BGR.
    const cv::Point2f r = right(crop.up);
    // Half the extent of the turned square along each axis: a side of 200 reaches 100 when upright
    // and about 141 when turned by 45 degrees.
    const float reachX = 0.5f * crop.side * (std::abs(r.x) + std::abs(crop.up.x));
    const float reachY = 0.5f * crop.side * (std::abs(r.y) + std::abs(crop.up.y));
    cv::Rect part(cv::Point(int(std::floor(crop.centre.x - reachX)), int(std::floor(crop.centre.y - reachY))),
                  cv::Point(int(std::ceil(crop.centre.x + reachX)), int(std::ceil(crop.centre.y + reachY))));
    // The same even limit as in toBgr, so the converted picture starts exactly at part's corner,
    // on which the mapping below relies.
    part &= cv::Rect(0, 0, frame.width() & ~1, frame.height() & ~1);
    if (part.width < 2 || part.height < 2) return std::nullopt;
    const cv::Mat bgr = FrameImages::toBgr(frame, part);
    if (bgr.empty()) return std::nullopt;

    // Input pixel index -> part pixel index (both with centres at whole numbers).
    const float s = crop.side / kInput;
    // Pixel 0 has its centre at 0.5, so the position is computed there, taken back by 0.5 to
    // become an index and then made relative to the part. Without both halves the joints would be
    // shifted, more so the larger the scale.
    const cv::Point2f origin = toFrame(crop, {0.5f, 0.5f}) - cv::Point2f(0.5f, 0.5f) - cv::Point2f(part.tl());
    const cv::Matx23f toPart(s * r.x, -s * crop.up.x, origin.x, s * r.y, -s * crop.up.y, origin.y);
    // toPart leads from the output to the source, which is what the inverse-map flag says; areas
    // off the part turn black.
    cv::warpAffine(bgr, square_, toPart, cv::Size(kInput, kInput), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    if (!net_->setImage(square_, 1.0f / 255, 0) || !net_->run()) return std::nullopt;
    const float presence = net_->outputs()[1].data[0];
    // Written as a negation so that a NaN score is rejected too.
    if (!(presence >= kPresence)) return std::nullopt;
    std::array<float, 3 * kJoints> joints{};
    std::copy_n(net_->outputs()[0].data, joints.size(), joints.begin());
    if (!std::all_of(joints.begin(), joints.end(), [](float v) { return std::isfinite(v); })) return std::nullopt;
    return decode(joints, std::min(presence, 1.0f), crop, frame.width(), frame.height(), region);
}

std::vector<HandPose> MediaPipeHandDetector::hands(const VideoFrame& frame, const QRectF& searched, int maxHands) {
    // Checked before the body detector runs, so a call that can return nothing costs no model run.
    if (!available_ || !frame.valid() || maxHands <= 0) return {};
    const QRectF region = VideoGeometry::clipToUnit(searched.normalized());
    if (region.width() <= 0 || region.height() <= 0) return {};
    std::vector<BodyPose> bodies;
    try {
        if (bodies_) bodies = bodies_->bodies(frame);
    } catch (...) {
        // A failing body detector counts as no bodies; a limited region still gets its own square.
        bodies.clear();
    }
    return hands(frame, searched, maxHands, bodies);
}

std::vector<HandPose> MediaPipeHandDetector::hands(const VideoFrame& frame, const QRectF& searched, int maxHands,
                                                   const std::vector<BodyPose>& bodies) {
    if (!available_ || !frame.valid() || maxHands <= 0) return {};
    const QRectF region = VideoGeometry::clipToUnit(searched.normalized());
    if (region.width() <= 0 || region.height() <= 0) return {};
    const int w = frame.width(), h = frame.height();
    const QRectF area = VideoGeometry::toImagePixels(region, w, h);
    const cv::Rect2f inPixels(float(area.x()), float(area.y()), float(area.width()), float(area.height()));
    try {
        std::vector<Crop> crops;
        using J = BodyPose::Joint;
        for (const auto& body : bodies) {
            const auto* ls = body.at(J::leftShoulder, kJointSure);
            const auto* rs = body.at(J::rightShoulder, kJointSure);
            const float shoulders = ls && rs ? float(cv::norm(imagePoint(ls->p, w, h) - imagePoint(rs->p, w, h))) : 0;
            for (const auto& [wristJoint, elbowJoint] : {std::pair{J::leftWrist, J::leftElbow},
                                                         std::pair{J::rightWrist, J::rightElbow}}) {
                const auto* wrist = body.at(wristJoint, kJointSure);
                if (!wrist) continue;
                std::optional<cv::Point2f> elbow;
                if (const auto* e = body.at(elbowJoint, kJointSure)) elbow = imagePoint(e->p, w, h);
                const auto crop = armCrop(imagePoint(wrist->p, w, h), elbow, shoulders);
                // The middle of the hand's square decides, not the wrist, so a hand reaching into
                // the region counts even when its wrist is outside.
                if (crop && inPixels.contains(crop->centre)) crops.push_back(*crop);
            }
        }
        // Each square costs a model run: the largest (nearest people) first, a couple
        // more than the hands wanted since some wrists hold no visible hand.
        std::stable_sort(crops.begin(), crops.end(), [](const Crop& a, const Crop& b) { return a.side > b.side; });
        // For two hands at most four arm squares remain. The region's square is added after the
        // cut and so is never dropped by it.
        if (crops.size() > size_t(maxHands) + 2) crops.resize(size_t(maxHands) + 2);
        const bool whole = region.width() * region.height() > 0.999;
        if (!whole) crops.push_back(regionCrop(inPixels));

        std::vector<Found> found;
        {
            // Bodies were found before this point, so the lock covers just the network and
            // square_.
            std::lock_guard lock(mutex_);
            for (const auto& crop : crops) {
                auto hand = look(frame, crop, region);
                if (!hand) continue;
                Found f{std::move(*hand), {}, 0};
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (const auto& [joint, point] : f.hand.joints) {
                    // Back to frame pixels, because distances in region coordinates would be
                    // stretched by the region's shape.
                    const QPointF v = VideoGeometry::regionToFrame(point.p, region);
                    const cv::Point2f p = imagePoint(v, w, h);
                    if (joint == HandPose::Joint::wrist) f.wrist = p;
                    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                }
                f.size = std::max(x1 - x0, y1 - y0);
                found.push_back(std::move(f));
            }
        }
        // The same hand seen from two squares: keep the surer one.
        std::stable_sort(found.begin(), found.end(),
                         [](const Found& a, const Found& b) { return a.hand.confidence > b.hand.confidence; });
        std::vector<HandPose> result;
        std::vector<const Found*> kept;
        for (const auto& f : found) {
            if (int(result.size()) >= maxHands) break;
            // Two finds are one hand when their wrists are closer than 0.4 of the larger size: for
            // sizes 100 and 80, under 40 pixels.
            const bool same = std::any_of(kept.begin(), kept.end(), [&](const Found* k) {
                return cv::norm(k->wrist - f.wrist) < 0.4 * std::max(k->size, f.size);
            });
            if (same) continue;
            // The pointer stays valid because found is neither sorted nor extended after this loop
            // begins.
            kept.push_back(&f);
            result.push_back(f.hand);
        }
        return result;
    } catch (...) {
        return {};
    }
}
