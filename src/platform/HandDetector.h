#pragma once

#include <vector>

#include <QRectF>

#include "platform/HandPose.h"
#include "platform/VideoFrame.h"

// Finds hands and their joints.
class HandDetector {
public:
    virtual ~HandDetector() = default;
    virtual bool available() const = 0;

    // Up to `maxHands` hands inside `region` (video coordinates of the frame), their
    // joints normalised to that region. Empty on failure. Never throws.
    virtual std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands) = 0;
};
