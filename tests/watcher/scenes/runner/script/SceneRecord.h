#pragma once

#include "activity/Activity.h"
#include "settings/WatchSensitivity.h"
#include "watcher/setup/WatchRules.h"
#include "watcher/setup/WatchSpot.h"
#include "watcher/state/WatchFace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// What one run of a scene left behind, for the expectations to be checked
// against: the watcher's state after every frame, each change of the blurred
// screens, and the activity counted. Times are seconds from the camera's start.
struct SceneRecord {
    // One actor after an analysis.
    struct ActorSample {
        // The analysis saw the actor.
        bool inView = false;
        // A track holds the actor's box of this analysis.
        bool tracked = false;
        double evidence = 0;
        // The verdict of this analysis was looking.
        bool looking = false;
        // Caught in this analysis.
        bool caught = false;
        // The track counted this analysis's time step as walking.
        bool walking = false;
        // The track is the user's.
        bool you = false;
        // What the camera-test window was told (test window open only).
        std::optional<WatchFace::Role> role;
        QString label;
    };
    struct Sample {
        double t = 0;
        // An analysis ran for this frame; only then do the actors' samples say anything.
        bool analysed = false;
        bool someoneLooking = false;
        std::vector<ActorSample> actors;
        // How many prints the user's face profile holds (as published).
        int profile = 0;
        // "watchSeat" is stored.
        bool seat = false;
        // What "watchIgnored" holds.
        std::vector<WatchSpot::Stored> ignored;
    };
    // The blurred set grew (blur) or shrank (show) by these screens.
    struct CoverEvent {
        double t = 0;
        bool blur = true;
        std::set<uint32_t> screens;
    };

    WatchSensitivity sensitivity = WatchSensitivity::maximum;
    WatchRules rules;
    double duration = 0;
    std::vector<Sample> samples;
    std::vector<CoverEvent> events;
    // When the published `lastCaught` was set.
    std::vector<double> caught;
    // Every day the scene touched, added up.
    Activity::Day activity;
    // The watch log's lines, when the run kept one.
    QStringList log;
};
