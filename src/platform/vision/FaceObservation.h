#pragma once

#include <optional>

#include <QRectF>

// One face found in a frame. The box is in video coordinates (0...1, origin at the
// bottom left, un-mirrored) of the whole frame, also for searches limited to a region.
// Yaw is positive when the nose points toward larger x, pitch positive when the face
// looks up; both in degrees, absent when the detector could not estimate them.
struct FaceObservation {
    QRectF box;
    std::optional<double> yaw;
    std::optional<double> pitch;
    float confidence = 0;
};
