/*
 * Finds tracks, pairs and faces by scanning the spans of one analysis. A failed lookup gives null,
 * and the pointers returned lead into those spans, so they must not outlive them.
 */
#include "watcher/identity/you/YouAnalysis.h"

#include "watcher/tracks/WatchTrack.h"

WatchTrack* YouAnalysis::trackOf(const PairView& pair) const
{
    // A pair's index may lie beyond the tracks; that means no track.
    return pair.track < tracks.size() ? &tracks[pair.track] : nullptr;
}

WatchTrack* YouAnalysis::trackWithID(int64_t id) const
{
    for (WatchTrack& track : tracks)
        if (track.id == id)
            return &track;
    return nullptr;
}

const PairView* YouAnalysis::pairOf(int64_t id) const
{
    for (const PairView& pair : pairs)
        if (const WatchTrack* track = trackOf(pair); track && track->id == id)
            return &pair;
    return nullptr;
}

int YouAnalysis::faceCount() const
{
    int faces = 0;
    for (const PairView& pair : pairs)
        faces += pair.isFace() ? 1 : 0;
    return faces;
}
