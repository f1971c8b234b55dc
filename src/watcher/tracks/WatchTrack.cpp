/*
 * Starts a track from its first measurement, hands a lost person's history to the new track, and
 * keeps the track's clock and trail current. The time step and the trail are separate: a long
 * pause shortens the step but empties the trail of old points.
 */
#include "watcher/tracks/WatchTrack.h"

#include "watcher/scene/WatchMeasure.h"

#include <algorithm>

namespace {

// A new track counts as processed one frame ago, so its first step is a frame's.
constexpr double kFirstStep = 1.0 / 30;
constexpr double kShortestStep = 0.005;
constexpr double kLongestStep = 0.15;
// Enough for the trail at the fastest analysis rate, so it seldom grows.
constexpr size_t kTrailRoom = 32;

}  // namespace

WatchTrack WatchTrack::make(int64_t id, const WatchMeasure& m, double now)
{
    WatchTrack track;
    track.id = id;
    track.box = m.box;
    track.firstSeen = now;
    track.lastSeen = now;
    track.lastUpdate = now - kFirstStep;
    track.bodyOnly = m.bodyOnly;
    track.trail.reserve(kTrailRoom);
    track.anchor = m.box.center();
    // Without a yaw the nose turn stands in for it, and without either 0.
    track.anchorYaw = m.yaw ? *m.yaw : m.turn ? *m.turn : 0;
    track.anchorTurn = m.turn;
    track.stillSince = now;
    return track;
}

void WatchTrack::carryHistory(const WatchTrack& ghost)
{
    // The id, box, trail and anchor stay those of the new measurement; only what built up over
    // time is taken over.
    firstSeen = ghost.firstSeen;
    showedLife = ghost.showedLife;
    evidence = ghost.evidence;
    lastAlert = ghost.lastAlert;
    catches = ghost.catches;
    counted = ghost.counted;
    lookedCounted = ghost.lookedCounted;
    seenTime = ghost.seenTime;
    movingTime = ghost.movingTime;
    youVotes = ghost.youVotes;
    prints = ghost.prints;
    lastPrintTime = ghost.lastPrintTime;
    lastPrint = ghost.lastPrint;
    lastJudge = ghost.lastJudge;
    forced = ghost.forced;
    notYouCount = ghost.notYouCount;
    deskNotYou = ghost.deskNotYou;
    known = true;
}

double WatchTrack::timeStep(double now)
{
    // A 2 s pause counts as 0.15 s, and a new track's first step as 1/30 s.
    const double step = std::clamp(now - lastUpdate, kShortestStep, kLongestStep);
    lastUpdate = now;
    return step;
}

void WatchTrack::extendTrail(double now, const QRectF& box)
{
    trail.push_back({now, box.center(), box.width()});
    std::erase_if(trail, [now](const TrailPoint& p) { return now - p.t > trailSpan; });
}
