/*
 * Finds the hands in one frame and passes them on to be judged as signs. For a seated user the
 * whole picture is searched, otherwise a square around the recent face or, failing that, the upper
 * body. The detector's poses are converted into WatchHand values in a list that is refilled on
 * each check.
 */
#include "watcher/gestures/hands/QuickHands.h"

#include "platform/vision/HandDetector.h"
#include "platform/camera/VideoFrame.h"
#include "platform/camera/VideoGeometry.h"
#include "watcher/gestures/GestureShare.h"
#include "watcher/gestures/hands/HandSigns.h"

#include <algorithm>

namespace {

// Search squares are kept between these heights of the picture, and dropped
// when clipping leaves a side this short.
constexpr double kMinArea = 0.25;
constexpr double kMaxArea = 1;
constexpr double kSliver = 0.02;

}  // namespace

std::optional<QRectF> QuickHands::handArea(const GestureShare& share, double now, double aspect)
{
    QPointF centre;
    double height = 0;
    if (const QRectF* face = share.recentFace(now)) {
        centre = face->center();
        // Five face heights, then clamped below: a face 0.1 high gives a square 0.5 high, one 0.3
        // high gives 1 instead of 1.5.
        height = 5 * face->height();
    } else if (const QRectF* body = share.recentBody(now)) {
        // Hands go up beside the head: look around the top of the body.
        centre = QPointF(body->center().x(), body->y() + body->height() - 0.2 * body->height());
        height = 1.6 * body->height();
    } else {
        return std::nullopt;
    }
    if (!(aspect > 0))
        return std::nullopt;
    const double h = std::clamp(height, kMinArea, kMaxArea);
    const double w = h / aspect;
    // Dividing by the aspect makes the area square in pixels, not in unit coordinates. With y
    // upward, 0.55 of it lies below the centre and 0.45 above.
    const QRectF area = VideoGeometry::clipToUnit(QRectF(centre.x() - 0.5 * w, centre.y() - 0.55 * h, w, h));
    if (!(area.width() > kSliver && area.height() > kSliver))
        return std::nullopt;
    return area;
}

void QuickHands::hands(std::span<const HandPose> found, const QRectF& region, std::vector<WatchHand>& out)
{
    out.clear();
    for (const HandPose& pose : found)
        if (const auto hand = WatchHand::from(pose, region))
            out.push_back(*hand);
}

std::optional<WatchHandSign> QuickHands::check(FrameGestureState& state, const VideoFrame& frame,
                                               const GestureShare& share, double now)
{
    const double aspect = double(frame.width()) / double(std::max(frame.height(), 1));
    // Cleared before the region is known, so that a frame without a search cannot pass on the
    // previous frame's hands.
    hands_.clear();
    std::optional<QRectF> region;
    if (share.seated)
        region = QRectF(0, 0, 1, 1);
    else
        region = handArea(share, now, aspect);
    if (region && frame.valid()) {
        // Poses the analysis found add the squares at their wrists.
        if (share.bodies)
            hands(detector_.hands(frame, *region, maxHands, *share.bodies), *region, hands_);
        else
            hands(detector_.hands(frame, *region, maxHands), *region, hands_);
    }
    // Called even with no hands: the sign history must age, and a fired sign is released only by
    // frames that show none.
    return HandSigns::checkHands(state, hands_, share, aspect, now);
}
