#pragma once

#include "platform/vision/BodyPose.h"
#include "watcher/identity/you/YouState.h"
#include "watcher/EyeShare.h"
#include "watcher/FocalLength.h"
#include "watcher/gestures/CoverState.h"
#include "watcher/roles/AlertState.h"
#include "watcher/scene/SceneSearch.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/WatchSetup.h"
#include "watcher/tracks/WatchHeatMaps.h"
#include "watcher/tracks/WatchTracks.h"
#include "watcher/verdict/WatchYawSign.h"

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

// What the finding half of one analysis hands the decision pass: a measure
// per face and body-pose head, and the upper bodies. Refilled every analysis,
// so the lists keep their memory.
struct SceneInput {
    std::vector<WatchMeasure> measures;
    std::vector<QRectF> people;
    // The body-pose search's joints when it ran for this analysis, for the
    // frame side's hand check, which then needs no pose search of its own.
    std::vector<BodyPose> bodies;
    bool bodiesSearched = false;

    void clear()
    {
        measures.clear();
        people.clear();
        bodies.clear();
        bodiesSearched = false;
    }
};

// Everything the analysis keeps between frames, grouped by what it is for.
// Read and written on the ".watch" queue only; the frame side learns what it
// needs through the `EyeShare`, the main queue through hand-offs.
struct WatchState {
    // The settings as last installed.
    WatchSetup setup;
    // Open while "watchLog" is on.
    std::shared_ptr<LogFile> log;
    // This analysis's faces, heads and bodies.
    SceneInput input;
    FocalState focal;
    ScenePace pace;
    SceneSearch search;
    // The people in view and those lost a moment ago.
    WatchTracks tracking;
    // Where people stay and pass, kept across runs.
    WatchHeatMaps heat;
    WatchYawSign yawSign;
    YouState you;
    AlertState alert;
    // The covered-camera check's usual picture.
    CoverState cover;
};
