#pragma once

#include "watcher/setup/ScreenMap.h"
#include "watcher/setup/WatchRules.h"
#include "settings/WatchSensitivity.h"
#include "watcher/setup/WatchSpot.h"

#include <optional>
#include <vector>

class Defaults;

// Everything the analysis needs from the settings, taken at one moment on the
// main thread and handed whole to the analysis, which never reads the settings
// itself. Immutable once built; a newer one replaces it.
struct WatchSetup {
    WatchRules rules;
    ScreenMap map;
    std::vector<WatchSpot> spots;
    // The camera-test window is open: publish what each face is.
    bool report = false;
    // Gestures are on.
    bool wink = true;
    // "Blur When Someone Looks" is on.
    bool watching = false;
    // The camera sits on a screen narrower than 0.4 m: a laptop's, seen from nearer.
    bool laptop = false;
    // The camera's horizontal field of view in degrees when nothing better is known.
    double fovGuess = 70;

    // The settings a snapshot is built from, as plain values.
    struct Settings {
        WatchSensitivity sensitivity = WatchSensitivity::maximum;
        ScreenMap map;
        // "watchIgnored", entry by entry.
        std::vector<WatchSpot::Stored> ignored;
        bool testing = false;
        bool watchWink = true;
        bool watchOn = false;
        // "watchFOV" as stored; 0 when absent.
        double watchFov = 0;
    };

    static WatchSetup build(const Settings& settings);

    // Winks and hand signs are looked for only while both gestures and
    // watching are on; the camera may run for the test window alone.
    bool gestures() const { return wink && watching; }

    // The focal length in picture widths that a "watchFOV" sets, when it is one
    // a camera can have: above 20 and below 180 degrees.
    static std::optional<double> focalFor(double watchFov);
    // "watchFOV" from the user defaults: 0 when absent or not a number.
    static double storedFov(const Defaults& defaults);

    bool operator==(const WatchSetup&) const = default;
};
