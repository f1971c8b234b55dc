#pragma once

#include "watcher/setup/WatchRules.h"

// A time or amount in a scene file: a number, or a sum such as
// "3 + dwell" or "2*release - 0.1", whose names take the values of the
// sensitivity the scene runs under. Kept as a linear form so one scene reads
// the same under every sensitivity.
struct SceneTime {
    double seconds = 0;
    double dwells = 0;
    double releases = 0;

    double value(const WatchRules& rules) const { return seconds + dwells * rules.dwell + releases * rules.release; }
    bool plain() const { return dwells == 0 && releases == 0; }
};
