#pragma once

#include "watcher/gestures/WatchUsual.h"

#include <array>

// The baselines of the user's own open eyes, each a pair: the eye with the
// smaller x in the picture (the user's right eye) first.
struct WatchEyeBases {
    using Pair = std::array<WatchUsual, 2>;

    // Landmark openness, height over width.
    Pair outline;
    // The eye's texture.
    Pair detail;
    // The combined per-eye score.
    Pair open;
    // The height of the dark band.
    Pair iris;
};
