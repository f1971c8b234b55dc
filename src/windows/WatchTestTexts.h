#pragma once

#include "watcher/state/WatchFace.h"

#include <QString>

#include <vector>

class WatcherState;

// The camera-test window's texts, from what the watcher publishes.
class WatchTestTexts {
public:
    // The cards show at most this many lines.
    static constexpr int cardLines = 8;

    // The status line: the camera's state, and while watching the capture
    // format, how many other people are in view and whether someone looks
    // (`watchOn`: whether a look blurs the screens).
    static QString status(const WatcherState& watcher, bool watchOn);
    // One line per person, by track, or "Nobody in view.".
    static QString cards(const std::vector<WatchFace>& faces);
};
