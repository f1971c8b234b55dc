#pragma once

#include <optional>

// What the covered-camera check learns and remembers; touched on the analysis
// (".watch") queue only. Times are seconds of the watcher's monotonic clock.
struct CoverState {
    // The uncovered picture's usual brightness and evenness; 0 until seen.
    double mean = 0;
    double spread = 0;
    // Since when the camera looks covered, and when it last did.
    std::optional<double> coveredSince;
    double lastCovered = 0;
    // A covering may fire: cleared when it fires, set again once uncovered.
    bool coverArmed = true;
};
