#pragma once

#include <vector>

#include <QRectF>

#include "platform/vision/FaceObservation.h"
#include "platform/camera/VideoFrame.h"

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

    // Yaw and pitch are the head's turn relative to the camera's line of sight
    // to that face (a face seen frontally reads 0 wherever it sits in the
    // picture), worked out for a lens of this focal length in picture widths: an
    // object 1 m wide at 1 m spans that many picture widths. Until set, 0.714 (a
    // 70 degree lens).
    virtual void setFocalLength(double pictureWidths) = 0;
};
