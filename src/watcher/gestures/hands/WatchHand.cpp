/*
 * Turns a detector's hand into a fixed table of joints in whole-picture coordinates, from which
 * one joint or the hand's centre is then read.
 */
#include "watcher/gestures/hands/WatchHand.h"

#include "platform/camera/VideoGeometry.h"

#include <cmath>

namespace {

// Joints at least this sure make up the hand's centre.
constexpr float kCentreSure = 0.3f;

}  // namespace

std::optional<QPointF> WatchHand::at(Joint joint, double aspect, float sure) const
{
    const Point& point = (*this)[joint];
    // Negated so that a NaN confidence also counts as unsure.
    if (!point.found || !(point.sure > sure))
        return std::nullopt;
    return QPointF(point.p.x() * aspect, point.p.y());
}

std::optional<QPointF> WatchHand::centre() const
{
    QPointF sum;
    int count = 0;
    for (const Point& point : points)
        if (point.found && point.sure > kCentreSure) {
            sum += point.p;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

std::optional<WatchHand> WatchHand::from(const HandPose& pose, const QRectF& region)
{
    if (pose.joints.empty())
        return std::nullopt;
    WatchHand hand;
    for (const auto& [joint, point] : pose.joints) {
        // Checked before set(), which indexes the table without a bounds check; one bad joint
        // drops the whole hand, not just that joint.
        if (!std::isfinite(point.p.x()) || !std::isfinite(point.p.y()) || int(joint) < 0 || int(joint) >= jointCount)
            return std::nullopt;
        hand.set(joint, VideoGeometry::regionToFrame(point.p, region), point.confidence);
    }
    return hand;
}
