#pragma once

#include "platform/vision/HandPose.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>

// One hand seen in one frame: each joint the detector gave, in video
// coordinates of the whole picture (0...1, origin at the bottom left of the
// un-mirrored picture) whatever part of it was searched, with its confidence.
// A fixed table, so reading hands allocates nothing.
struct WatchHand {
    using Joint = HandPose::Joint;
    static constexpr int jointCount = int(Joint::littleTip) + 1;

    struct Point {
        QPointF p;
        float sure = 0;
        bool found = false;
    };
    // A finger's tip, middle joint and knuckle.
    struct Finger {
        Joint tip;
        Joint pip;
        Joint mcp;
    };
    // The four long fingers, index first; the thumb is judged on its own.
    static constexpr std::array<Finger, 4> fingers = {{
        {Joint::indexTip, Joint::indexPIP, Joint::indexMCP},
        {Joint::middleTip, Joint::middlePIP, Joint::middleMCP},
        {Joint::ringTip, Joint::ringPIP, Joint::ringMCP},
        {Joint::littleTip, Joint::littlePIP, Joint::littleMCP},
    }};

    std::array<Point, jointCount> points{};

    const Point& operator[](Joint joint) const { return points[size_t(joint)]; }
    void set(Joint joint, QPointF p, float sure) { points[size_t(joint)] = {p, sure, true}; }

    // The joint in hand units, x times the picture's aspect (width over
    // height) so that lengths are in picture heights and angles true; present
    // when the joint was found with a confidence strictly above `sure`.
    std::optional<QPointF> at(Joint joint, double aspect, float sure) const;

    // The mean of the joints surer than 0.3, unscaled; none without any.
    std::optional<QPointF> centre() const;

    // A detected hand, its joints taken from the region it was searched in
    // (0...1 inside the region) to the whole picture. None when a joint is not
    // a finite point or the hand has no joints.
    static std::optional<WatchHand> from(const HandPose& pose, const QRectF& region);
};
