#pragma once

#include "watcher/state/WatchFace.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class Activity;
class ScreenMap;
struct WatchHeatMaps;
struct WatchMeasure;
struct WatchRules;
struct WatchSpot;
struct WatchTrack;

// What one measured face is to the watcher in one analysis, and what follows
// from it: the user, the user on probation, a newcomer held back, a picture or
// an ignored spot, or a person whose look builds up evidence and may be caught.
// Runs for each (measure, track) pair of a decision pass, on the ".watch" queue,
// after the pass took the track's time step and extended its trail.
struct PairStep {
    struct Context {
        double now = 0;
        // The track's time step for this pass.
        double dt = 0;
        const WatchRules& rules;
        const ScreenMap& map;
        // The pass's working copy of the spots; learned pictures join it and
        // pictures that come to life leave it.
        std::vector<WatchSpot>& spots;
        std::optional<int64_t> youID;
        std::optional<int64_t> maybeYouID;
        bool youSeated = false;
        // The face profile can tell the user (a newcomer is then held back
        // briefly to be recognised first).
        bool profileReady = false;
        // Picture widths.
        double focal = 0;
        int yawSign = 0;
        WatchHeatMaps& heat;
        Activity& activity;
        // Build the face record (the camera-test window is open).
        bool record = false;
        // Build the detail line (the log is open).
        bool detail = false;
    };

    struct Outcome {
        bool caught = false;
        bool spotsChanged = false;
        // Only when asked for, and for every role but a newcomer held back.
        std::optional<WatchFace> face;
        // Only when asked for; empty for a newcomer held back.
        QString detail;
    };

    // A newcomer gets this long to be recognised as the user before they
    // count as someone else.
    static constexpr double holdBack = 0.3;
    // A face with no sign of life for this long is taken for a picture.
    static constexpr double pictureAfter = 30;
    // A person is counted once seen this long, or at their first catch.
    static constexpr double countAfter = 0.5;
    // Within this of the last catch a look gets a wider allowance, in degrees.
    static constexpr double recentCatch = 2;
    static constexpr double recentAllowance = 6;
    // Catches closer together than this are one catch.
    static constexpr double catchesApart = 3;

    static Outcome run(const WatchMeasure& m, WatchTrack& track, const Context& context);
};
