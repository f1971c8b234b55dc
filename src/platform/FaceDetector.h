#pragma once

#include <vector>

#include <QRectF>

#include "platform/FaceObservation.h"
#include "platform/VideoFrame.h"

// Finds face rectangles, with yaw and pitch, in a frame.
class FaceDetector {
public:
    virtual ~FaceDetector() = default;

    // False when the detector cannot work (its model is missing or unreadable).
    virtual bool available() const = 0;

    // One batch of searches on one frame: one result list per region, in the order
    // given. Each region is in video coordinates; (0, 0, 1, 1) is the whole frame.
    // Boxes always come back in whole-frame video coordinates. A search that fails
    // or finds nothing gives an empty list. Never throws.
    virtual std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                            const std::vector<QRectF>& regions) = 0;
};
