#pragma once

// A head's pose in degrees. The roll (the face's tilt, FaceObservation::roll;
// 0 when the detector gave none) only turns the face upright for the per-frame
// eye check.
struct HeadPose {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
    bool operator==(const HeadPose&) const = default;
};
