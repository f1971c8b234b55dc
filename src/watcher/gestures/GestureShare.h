#pragma once

#include "platform/vision/BodyPose.h"

#include <QRectF>

#include <optional>
#include <span>
#include <vector>

class GestureLog;

// What the gesture checks of one frame read of the analysis's latest findings
// (the frame side's copy of what the analysis shares with it). Boxes are in
// video coordinates: 0...1, origin at the bottom left of the un-mirrored
// picture; times in seconds of the watcher's monotonic clock.
struct GestureShare {
    struct Seen {
        QRectF box;
        double time = 0;
    };

    // The user sits at the desk.
    bool seated = false;
    // The user's head yaw has swung widely over the last moments.
    bool turning = false;
    // The user's face and upper body when last seen, whatever their age.
    std::optional<Seen> face;
    std::optional<Seen> body;
    // The other faces of the latest analysis.
    std::span<const QRectF> others;
    // People's joints from a recent analysis, where the hand search looks for
    // hands; none leaves the search to find the people itself.
    const std::vector<BodyPose>* bodies = nullptr;
    // The diagnostic log; none while it is off.
    GestureLog* log = nullptr;

    // A face or body counts only while less than a second old.
    static constexpr double recent = 1;
    const QRectF* recentFace(double now) const { return fresh(face, now); }
    const QRectF* recentBody(double now) const { return fresh(body, now); }

private:
    static const QRectF* fresh(const std::optional<Seen>& seen, double now)
    {
        return seen && now - seen->time < recent ? &seen->box : nullptr;
    }
};
