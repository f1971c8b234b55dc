#pragma once

#include <vector>

#include <QRectF>

#include "platform/vision/BodyPose.h"
#include "platform/vision/HandPose.h"
#include "platform/camera/VideoFrame.h"

// Finds hands and their joints.
class HandDetector {
public:
    virtual ~HandDetector() = default;
    virtual bool available() const = 0;

    // Up to `maxHands` hands inside `region` (video coordinates of the frame), their
    // joints normalised to that region. Empty on failure. Never throws.
    virtual std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands) = 0;
    // The same, given people's joints already found in this frame (or moments
    // before, whole-frame video coordinates): a detector that looks for hands at
    // the wrists takes them from these.
    virtual std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                        const std::vector<BodyPose>& bodies) = 0;
};
