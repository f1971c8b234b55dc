#pragma once

// A head's pose in degrees.
struct HeadPose {
    double yaw = 0;
    double pitch = 0;
    bool operator==(const HeadPose&) const = default;
};
