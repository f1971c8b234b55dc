#pragma once

#include <vector>

#include <QRectF>

#include "platform/vision/BodyPose.h"
#include "platform/camera/VideoFrame.h"

// Finds people by their joints, and their upper bodies.
class BodyDetector {
public:
    virtual ~BodyDetector() = default;
    virtual bool available() const = 0;

    // Every person's joints, whole frame. Empty on failure. Never throws.
    virtual std::vector<BodyPose> bodies(const VideoFrame& frame) = 0;

    // Head-and-shoulders boxes, video coordinates, the head in the top part. Empty on failure.
    virtual std::vector<QRectF> upperBodies(const VideoFrame& frame) = 0;
    // The same, given the poses that bodies() found in this frame: a detector that
    // builds upper bodies from poses takes them from these and searches no more.
    virtual std::vector<QRectF> upperBodies(const VideoFrame& frame, const std::vector<BodyPose>& found) = 0;
};
