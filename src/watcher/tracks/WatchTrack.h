#pragma once

#include "platform/vision/FeaturePrint.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

struct WatchMeasure;

// One person the watcher follows from analysis to analysis: where they are,
// how they moved, and what has built up about them (looking evidence, counts,
// signs of life, votes on being the user). Boxes and points are in video
// coordinates, widths in picture widths, times in seconds of the media clock.
struct WatchTrack {
    // A time that never happened.
    static constexpr double never = -100;
    // How much of the past the trail keeps, in seconds.
    static constexpr double trailSpan = 0.6;

    // Where the box was at one processed analysis.
    struct TrailPoint {
        double t = 0;
        QPointF c;
        double w = 0;
    };
    // A feature print's distances to the user's prints and to others'.
    struct Judgement {
        float you = 0;
        float other = 0;
        bool operator==(const Judgement&) const = default;
    };

    // Unique for the process; a revived ghost gets a new one.
    int64_t id = 0;
    // The box of the last matched measurement.
    QRectF box;
    double firstSeen = 0;
    double lastSeen = 0;
    // When the per-track step of the decision pass last processed it.
    double lastUpdate = 0;
    // The last matched measurement was a head found by body pose.
    bool bodyOnly = false;
    // The box's centre and width over the last 0.6 s, oldest first.
    std::vector<TrailPoint> trail;
    // The centre, head yaw and nose turn at the last sign of life, and its time.
    QPointF anchor;
    double anchorYaw = 0;
    std::optional<double> anchorTurn;
    double stillSince = 0;
    // A sign of life came more than 1 s after the person was first seen.
    bool showedLife = false;
    // Smoothed eye openness, for telling a blink.
    std::optional<double> usualOpenness;
    // Seconds of looking evidence.
    double evidence = 0;
    // Time of the last catch.
    double lastAlert = never;
    // Catches more than 3 s apart.
    int catches = 0;
    // Consecutive passes with a looking verdict.
    int lookStreak = 0;
    // A revived ghost.
    bool known = false;
    bool counted = false;
    bool lookedCounted = false;
    // Seconds as an ordinary person, and the part of them spent walking.
    double seenTime = 0;
    double movingTime = 0;
    // Last time the person moved at 0.55 m/s or more.
    double lastMoving = never;
    // Votes for (+) and against (-) being the user.
    double youVotes = 0;
    int prints = 0;
    double lastPrintTime = never;
    std::optional<FeaturePrint> lastPrint;
    std::optional<Judgement> lastJudge;
    // Marked by the user as the user (true) or as someone else (false).
    std::optional<bool> forced;
    // Signs that a track taken for the user is someone else.
    int notYouCount = 0;
    // Prints of a face at the desk that were clearly unlike the user.
    int deskNotYou = 0;

    // A new track for a measurement first seen now.
    static WatchTrack make(int64_t id, const WatchMeasure& m, double now);

    // Takes over what a lost track had built up (a revival): it is still the
    // same person, seen first when they were first seen and counted once.
    void carryHistory(const WatchTrack& ghost);

    // The time to advance this track's evidence and heat by, from its last
    // processed analysis to now, kept within 0.005...0.15 s so that a pause
    // adds little; marks the track processed now.
    double timeStep(double now);

    // Adds where the box is now to the trail and forgets what is older than 0.6 s.
    void extendTrail(double now, const QRectF& box);
};
