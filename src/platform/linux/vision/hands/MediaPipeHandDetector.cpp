#include "platform/linux/vision/hands/MediaPipeHandDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

constexpr float kJointSure = 0.2f;  // body joints weaker than this are not used
// The palm detector finds hands from this height for the square's side up to nearly
// the whole square (in tests from 0.07, but not near the square's edges below 0.1).
constexpr float kSmallestHand = 0.12f;
// The least part of its square's side a hand's joints span.
constexpr float kFilled = 0.25f;
// Hands from a twelfth of the frame's height upward are looked for.
constexpr float kHandsFrom = 1.0f / 12;

cv::Point2f right(const cv::Point2f& up) { return {-up.y, up.x}; }

cv::Point2f unit(const cv::Point2f& v, const cv::Point2f& otherwise) {
    const float length = float(cv::norm(v));
    return length > 1e-3f ? v / length : otherwise;
}

// Evenly spaced starts of `side`-long pieces covering [from, from + length], each
// overlapping the next by at least a fifth.
std::vector<float> starts(float from, float length, float side) {
    if (length <= side) return {from + (length - side) / 2};
    const int count = int(std::ceil((length - side) / (side * 4 / 5))) + 1;
    std::vector<float> at;
    for (int i = 0; i < count; ++i) at.push_back(from + (length - side) * float(i) / float(count - 1));
    return at;
}

cv::Point2f imagePoint(const QPointF& video, int width, int height) {
    return {float(video.x() * width), float((1.0 - video.y()) * height)};
}

struct Found {
    HandPose hand;
    cv::Point2f wrist;  // frame image pixels
    float size = 0;     // largest extent of the joints, frame image pixels
    MediaPipeHandDetector::Crop follow;  // the square that follows it to the next frame
};

}  // namespace

MediaPipeHandDetector::MediaPipeHandDetector(NeuralNet::Runtime runtime)
    : MediaPipeHandDetector(ModelFiles::path("handlandmark-lite.onnx"), runtime) {}

MediaPipeHandDetector::MediaPipeHandDetector(const std::filesystem::path& model, NeuralNet::Runtime runtime)
    // The joints and the presence score, of the model's four outputs.
    : net_(NeuralNet::load(model, runtime, 3, kInput, kInput, {"Identity", "Identity_1"})),
      palms_(model.parent_path() / "handdetect.onnx", runtime) {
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
        if (forearm >= 2) {
            const cv::Point2f up = along / forearm;
            // A forearm pointing at the camera looks short: the shoulders bound the size from below.
            const float side = std::max(1.4f * forearm, 0.7f * shoulderWidth);
            return Crop{wrist + up * (0.3f * side), side, up};
        }
    }
    if (shoulderWidth < 2) return std::nullopt;
    const float side = 0.8f * shoulderWidth;
    const cv::Point2f up(0, -1);
    return Crop{wrist + up * (0.3f * side), side, up};
}

MediaPipeHandDetector::Crop MediaPipeHandDetector::regionCrop(const cv::Rect2f& region) {
    return {(region.tl() + region.br()) * 0.5f, std::max(region.width, region.height), {0, -1}};
}

MediaPipeHandDetector::Crop MediaPipeHandDetector::palmCrop(const PalmDetector::Palm& palm) {
    // As MediaPipe places it: half the palm's height towards the fingers, 2.6 times its size.
    const cv::Point2f up = unit(palm.middleKnuckle - palm.wrist, {0, -1});
    const cv::Point2f centre = (palm.box.tl() + palm.box.br()) * 0.5f;
    return {centre + up * (0.5f * palm.box.height), 2.6f * std::max(palm.box.width, palm.box.height), up,
            kSearchPresence};
}

MediaPipeHandDetector::Crop MediaPipeHandDetector::followCrop(const std::array<cv::Point2f, kJoints>& joints) {
    using J = HandPose::Joint;
    const auto at = [&](J j) { return joints[size_t(j)]; };
    const cv::Point2f up = unit(at(J::middleMCP) - at(J::wrist), {0, -1});
    const cv::Point2f r = right(up);
    // The palm and the fingers' lower joints: the tips move too much from frame to frame.
    float r0 = 1e9f, r1 = -1e9f, u0 = 1e9f, u1 = -1e9f;
    for (J j : {J::wrist, J::thumbCMC, J::thumbMP, J::thumbIP, J::indexMCP, J::indexPIP, J::middleMCP, J::middlePIP,
                J::ringMCP, J::ringPIP, J::littleMCP, J::littlePIP}) {
        const float a = at(j).dot(r), b = at(j).dot(up);
        r0 = std::min(r0, a), r1 = std::max(r1, a), u0 = std::min(u0, b), u1 = std::max(u1, b);
    }
    const float height = u1 - u0;
    const cv::Point2f centre = r * ((r0 + r1) / 2) + up * ((u0 + u1) / 2 + 0.1f * height);
    return {centre, 2.0f * std::max(r1 - r0, height), up, kSearchPresence};
}

std::vector<cv::Rect2f> MediaPipeHandDetector::searchSquares(const cv::Rect2f& area, float frameHeight) {
    std::vector<cv::Rect2f> squares;
    const float longer = std::max(area.width, area.height);
    const float smallest = kHandsFrom * frameHeight / kSmallestHand;
    float side = std::min(area.width, area.height);
    // A nearly square area is searched whole already.
    if (side > 0.9f * longer) side *= 2.0f / 3;
    while (side >= 8) {
        const float placed = std::max(side, smallest);
        if (placed >= longer) break;
        for (float y : starts(area.y, area.height, placed))
            for (float x : starts(area.x, area.width, placed)) squares.emplace_back(x, y, placed, placed);
        if (placed <= smallest) break;
        side = placed * 2 / 3;
    }
    return squares;
}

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
        const cv::Point2f p = toFrame(crop, {joints[size_t(3 * k)], joints[size_t(3 * k + 1)]});
        const QPointF v = VideoGeometry::imageToVideo(QPointF(p.x, p.y), width, height);
        const QPointF inRegion((v.x() - region.x()) / region.width(), (v.y() - region.y()) / region.height());
        // The model's joints come in the same order as HandPose::Joint.
        hand.joints[HandPose::Joint(k)] = {inRegion, presence};
    }
    return hand;
}

std::optional<HandPose> MediaPipeHandDetector::look(const VideoFrame& frame, const Crop& crop, const QRectF& region) {
    // Only the frame's part under the (turned) square becomes BGR.
    const cv::Point2f r = right(crop.up);
    const float reachX = 0.5f * crop.side * (std::abs(r.x) + std::abs(crop.up.x));
    const float reachY = 0.5f * crop.side * (std::abs(r.y) + std::abs(crop.up.y));
    cv::Rect part(cv::Point(int(std::floor(crop.centre.x - reachX)), int(std::floor(crop.centre.y - reachY))),
                  cv::Point(int(std::ceil(crop.centre.x + reachX)), int(std::ceil(crop.centre.y + reachY))));
    part &= cv::Rect(0, 0, frame.width() & ~1, frame.height() & ~1);
    if (part.width < 2 || part.height < 2) return std::nullopt;
    const cv::Mat bgr = FrameImages::toBgr(frame, part, part_);
    if (bgr.empty()) return std::nullopt;

    // Input pixel index -> part pixel index (both with centres at whole numbers).
    const float s = crop.side / kInput;
    const cv::Point2f origin = toFrame(crop, {0.5f, 0.5f}) - cv::Point2f(0.5f, 0.5f) - cv::Point2f(part.tl());
    const cv::Matx23f toPart(s * r.x, -s * crop.up.x, origin.x, s * r.y, -s * crop.up.y, origin.y);
    cv::warpAffine(bgr, square_, toPart, cv::Size(kInput, kInput), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    if (!net_->setImage(square_, 1.0f / 255, 0) || !net_->run()) return std::nullopt;
    const float presence = net_->outputs()[1].data[0];
    if (!(presence >= crop.presence)) return std::nullopt;
    std::array<float, 3 * kJoints> joints{};
    std::copy_n(net_->outputs()[0].data, joints.size(), joints.begin());
    if (!std::all_of(joints.begin(), joints.end(), [](float v) { return std::isfinite(v); })) return std::nullopt;
    return decode(joints, std::min(presence, 1.0f), crop, frame.width(), frame.height(), region);
}

std::vector<HandPose> MediaPipeHandDetector::hands(const VideoFrame& frame, const QRectF& searched, int maxHands) {
    return hands(frame, searched, maxHands, {});
}

void MediaPipeHandDetector::palmCrops(const VideoFrame& frame, const cv::Rect2f& area, std::vector<Crop>& crops) {
    // Every other call, which halves the search's cost; a hand found is followed on every call.
    if (!palms_.available() || calls_++ % kPalmEvery != 0) return;
    // One square at a time: the square around the whole area, then the smaller ones in turn.
    std::vector<cv::Rect2f> squares = searchSquares(area, float(frame.height()));
    const Crop whole = regionCrop(area);
    squares.insert(squares.begin(), cv::Rect2f(whole.centre.x - whole.side / 2, whole.centre.y - whole.side / 2,
                                               whole.side, whole.side));
    if (nextSquare_ >= squares.size()) nextSquare_ = 0;
    const cv::Rect2f square = squares[nextSquare_++];
    // Only the frame's part under the square (and in the area) becomes BGR.
    const cv::Rect2f seen = square & area;
    const cv::Rect part = cv::Rect(cv::Point(int(std::floor(seen.x)), int(std::floor(seen.y))),
                                   cv::Point(int(std::ceil(seen.br().x)), int(std::ceil(seen.br().y)))) &
                          cv::Rect(0, 0, frame.width() & ~1, frame.height() & ~1);
    if (part.width < 8 || part.height < 8) return;
    const cv::Mat seenArea = FrameImages::toBgr(frame, part, part_);
    if (seenArea.empty()) return;
    const cv::Point2f offset(part.tl());
    for (const auto& palm : palms_.palms(seenArea, cv::Rect2f(square.tl() - offset, square.size()))) {
        Crop crop = palmCrop(palm);
        crop.centre += offset;
        crops.push_back(crop);
    }
}

std::vector<HandPose> MediaPipeHandDetector::hands(const VideoFrame& frame, const QRectF& searched, int maxHands,
                                                   const std::vector<BodyPose>& bodies) {
    if (!available_ || !frame.valid() || maxHands <= 0) return {};
    const QRectF region = VideoGeometry::clipToUnit(searched.normalized());
    if (region.width() <= 0 || region.height() <= 0) return {};
    const int w = frame.width(), h = frame.height();
    const QRectF area = VideoGeometry::toImagePixels(region, w, h);
    const cv::Rect2f inPixels(float(area.x()), float(area.y()), float(area.width()), float(area.height()));
    const float smallest = kHandsFrom * float(h) / 2;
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
                if (crop && inPixels.contains(crop->centre)) crops.push_back(*crop);
            }
        }
        // Each square costs a model run: the largest (nearest people) first, a couple
        // more than the hands wanted since some wrists hold no visible hand.
        std::stable_sort(crops.begin(), crops.end(), [](const Crop& a, const Crop& b) { return a.side > b.side; });
        if (crops.size() > size_t(maxHands) + 2) crops.resize(size_t(maxHands) + 2);
        // A hand filling a small region is too large for the palm search: the landmark
        // model looks at the region's own square too.
        const bool whole = region.width() * region.height() > 0.999;
        if (!whole) crops.push_back(regionCrop(inPixels));

        std::vector<Found> found;
        {
            std::lock_guard lock(mutex_);
            // The hands of the last frame where they were, then the palms found now.
            if (followedIn_ == cv::Size(w, h))
                for (const auto& crop : followed_)
                    if (inPixels.contains(crop.centre)) crops.push_back(crop);
            palmCrops(frame, inPixels, crops);
            followed_.clear();
            followedIn_ = cv::Size(w, h);
            for (const auto& crop : crops) {
                // A square whose middle lies on a hand found already holds that hand.
                const bool seen = std::any_of(found.begin(), found.end(), [&](const Found& f) {
                    return cv::norm(f.follow.centre - crop.centre) < 0.25 * std::max(f.follow.side, crop.side);
                });
                if (seen) continue;
                auto hand = look(frame, crop, region);
                if (!hand) continue;
                Found f{std::move(*hand), {}, 0, {}};
                std::array<cv::Point2f, kJoints> joints;
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (const auto& [joint, point] : f.hand.joints) {
                    const QPointF v = VideoGeometry::regionToFrame(point.p, region);
                    const cv::Point2f p = imagePoint(v, w, h);
                    joints[size_t(joint)] = p;
                    if (joint == HandPose::Joint::wrist) f.wrist = p;
                    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                }
                f.size = std::max(x1 - x0, y1 - y0);
                // A hand fills much of its square, and hands smaller than those looked
                // for are the model answering on something else (leaves, fur).
                if (f.size < kFilled * crop.side || f.size < smallest) continue;
                f.follow = followCrop(joints);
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
            const bool same = std::any_of(kept.begin(), kept.end(), [&](const Found* k) {
                return cv::norm(k->wrist - f.wrist) < 0.4 * std::max(k->size, f.size);
            });
            if (same) continue;
            kept.push_back(&f);
            result.push_back(f.hand);
        }
        {
            std::lock_guard lock(mutex_);
            for (const Found* k : kept) followed_.push_back(k->follow);
        }
        return result;
    } catch (...) {
        return {};
    }
}
