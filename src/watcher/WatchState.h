#pragma once

#include "watcher/DeskSeat.h"
#include "watcher/EyeShare.h"
#include "watcher/FocalLength.h"
#include "watcher/scene/SceneSearch.h"
#include "watcher/setup/WatchSetup.h"
#include "watcher/tracks/WatchTracks.h"

#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class LogFile;

// The pace of the analyses: what one costs, smoothed, and how far apart they start.
struct ScenePace {
    double cost = 0.02;
    double interval = 1.0 / 15;
};

// What the watcher knows of the user in the picture.
struct YouState {
    struct TimedYaw {
        double time = 0;
        double yaw = 0;
    };

    // The track taken for the user.
    std::optional<int64_t> youID;
    // In the last analysis the user's face was at desk size.
    bool youSeated = false;
    std::optional<TimedBox> youLast;
    HeadPose youPose;
    std::optional<TimedBox> youBody;
    // When the user was lost with no face left in view.
    std::optional<double> youGone;
    bool othersSinceGone = false;
    // A newcomer on probation as the user coming back, and since when.
    std::optional<int64_t> maybeYouID;
    double maybeYouSince = 0;
    // The user's yaws of the last moments.
    std::vector<TimedYaw> yawTrail;
    DeskSeat seat;
    // The profile size last published; -1 before the first.
    int lastCount = -1;
};

// The look alert and the time counted for the activity report.
struct AlertState {
    bool alerting = false;
    double lookSince = 0;
    double lastTick = 0;
    double lastTimeFlush = 0;
    double timeWatched = 0;
    double timeAtDesk = 0;
    double lastLogLine = 0;
    double lastSummary = 0;
};

// Everything the analysis keeps between frames, grouped by what it is for.
// Read and written on the ".watch" queue only; the frame side learns what it
// needs through the `EyeShare`, the main queue through hand-offs. The face
// profile, the heat maps, the yaw sign and the camera-cover check add their
// groups here as they come.
struct WatchState {
    // The settings as last installed.
    WatchSetup setup;
    // Open while "watchLog" is on.
    std::shared_ptr<LogFile> log;
    FocalState focal;
    ScenePace pace;
    SceneSearch search;
    // The people in view and those lost a moment ago.
    WatchTracks tracking;
    YouState you;
    AlertState alert;
};
