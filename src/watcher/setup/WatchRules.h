#pragma once

#include "settings/WatchSensitivity.h"

// The looking thresholds of one sensitivity: how much evidence a look needs,
// how long an alert holds, and which faces count at all.
struct WatchRules {
    // Seconds of evidence a look needs before it alerts.
    double dwell = 0.05;
    // Seconds an alert holds after the last catch.
    double release = 0.5;
    // Degrees around the screens that still count as on a screen.
    double margin = 12;
    // The same for someone walking past or standing in a busy spot.
    double marginWalking = 5;
    // Degrees of head tilt, beyond the angles at which the screens lie, above
    // which a look does not count.
    double maxPitch = 22;
    // Eye openness below which the eyes count as closed.
    double minOpenness = 0.08;
    // A face whose eyes cannot be measured does not count.
    bool needEyes = false;
    // The scene analysis also looks for heads by body pose.
    bool bodies = true;

    static WatchRules forSensitivity(WatchSensitivity sensitivity);

    bool operator==(const WatchRules&) const = default;
};
