/*
 * Holds the arithmetic of a track's looking evidence and the tests a look must pass to be caught.
 * Call addEvidence first: it updates the track and gives the first-frame answer that gateOpen
 * takes.
 */
#include "watcher/roles/LookCatch.h"

#include "watcher/tracks/WatchTrack.h"

#include <QRectF>

#include <algorithm>

namespace {

constexpr double kCapDwells = 4;
constexpr double kMinCap = 0.6;
constexpr double kFadeRate = 0.5;
constexpr double kTightNeed = 0.25;
constexpr double kWalkingNeed = 0.3;
// Beyond these a box is at the picture's edge.
constexpr double kEdge = 0.01;
constexpr double kFarEdge = 0.99;
// Boxes narrower than this (picture widths) are tiny.
constexpr double kTiny = 0.022;

}  // namespace

bool LookCatch::addEvidence(WatchTrack& track, bool looking, double dt, double dwell)
{
    if (looking) {
        // A dwell of 0.2 s gives a cap of 0.8 s, which fades in 1.6 s; a dwell of 0.1 s falls back
        // on the 0.6 s floor.
        track.evidence = std::min(cap(dwell), track.evidence + dt);
        track.lookStreak += 1;
        return track.lookStreak < 2;
    }
    track.evidence = std::max(0.0, track.evidence - kFadeRate * dt);
    track.lookStreak = 0;
    return true;
}

double LookCatch::cap(double dwell) { return std::max(kCapDwells * dwell, kMinCap); }

double LookCatch::needed(double dwell, bool tight, bool walking)
{
    // Tight is asked first, so someone both tight and walking needs at least 0.25 s, not 0.3 s.
    if (tight)
        return std::max(dwell, kTightNeed);
    if (walking)
        return std::max(dwell, kWalkingNeed);
    return dwell;
}

bool LookCatch::doubtfulBox(const QRectF& box)
{
    return box.left() < kEdge || box.right() > kFarEdge || box.top() < kEdge || box.bottom() > kFarEdge ||
           box.width() < kTiny;
}

bool LookCatch::gateOpen(bool looking, bool newOnWalkway, const QRectF& box, bool needsNose, bool hasTurn,
                         bool firstFrame)
{
    if (!looking || newOnWalkway)
        return false;
    // A doubtful box waits for its second frame even with a turn; elsewhere a turn lets the first
    // frame through.
    if (doubtfulBox(box))
        return !firstFrame;
    if (needsNose)
        return hasTurn || !firstFrame;
    return true;
}
