#pragma once

#include "watcher/roles/AlertState.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string>

class Activity;
class LogFile;
struct WatchTrack;

// The closing steps of a decision pass that concern the look alert: whether
// it holds, when it starts and ends, the watched and at-desk time, and the
// pass's line in the diagnostic log. ".watch" queue.
struct WatchAlert {
    // An alert ends at most this long after its looker was last seen.
    static constexpr double lostAfter = 0.3;
    // A pause between passes counts at most this long.
    static constexpr double longestTick = 1;
    // Time goes to the activity counters at least this far apart.
    static constexpr double flushEvery = 5;
    // The identity summary and the pass line are written at least this far apart.
    static constexpr double summaryEvery = 10;
    static constexpr double lineEvery = 0.25;
    // A body seen this recently stands for the user's hidden face.
    static constexpr double bodyRecent = 0.6;

    // Whether the track still holds the alert at `now`: `release` after its
    // last catch while it stays in sight, and at most 0.3 s after it was last seen.
    static bool holds(const WatchTrack& track, double now, double release);

    // The alert is `on` in this pass (some track was caught or holds it).
    // Returns the edge: true when an alert starts, false when one ends, none
    // otherwise; counts the look and, at its end, its duration.
    static std::optional<bool> settle(AlertState& alert, bool on, double now, Activity& activity);

    // Adds the time since the last pass (at most 1 s) to the watched time,
    // and to the at-desk time while the user sits at the desk; hands both to
    // the activity counters at least 5 s apart.
    static void countTime(AlertState& alert, double now, bool youSeated, Activity& activity);

    // What the pass's log line says besides the alert.
    struct LogInputs {
        // Faces and heads measured in this pass.
        int measures = 0;
        bool youSeated = false;
        // A track is taken for the user.
        bool youFound = false;
        // When the user's upper body was last seen, if ever.
        std::optional<double> youBodySeen;
        // Picture widths, and the rule that gave it ("set", "lens", ...).
        double focal = 0;
        const char* focalSource = "";
        // Seconds one analysis takes, smoothed.
        double cost = 0;
        // This pass's alert edge (settle's answer).
        std::optional<bool> edge;
        // The faces' detail lines of this pass.
        std::span<const QString> details;
        // The face profile's one-line summary, asked for only when it is due.
        std::function<std::string()> summary;
    };

    // Only while the log is open: the identity summary every 10 s, and the
    // pass's line when 0.25 s passed since the last or the alert changed.
    static void log(AlertState& alert, double now, const LogInputs& inputs, LogFile& log);

    // The pass's line (without the time stamp the log adds).
    static QString line(const AlertState& alert, double now, const LogInputs& inputs);
};
