#pragma once

// A head's pose in degrees. The roll (the face's tilt, FaceObservation::roll;
// 0 when the detector gave none) only steers the frame side's landmark fit.
struct HeadPose {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
    bool operator==(const HeadPose&) const = default;
};
