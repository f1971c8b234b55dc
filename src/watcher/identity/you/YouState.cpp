/*
 * Sorts tracks by the user's mark and two doubt counters; either counter at two rules out even a
 * track marked as the user.
 */
#include "watcher/identity/you/YouState.h"

#include "watcher/tracks/WatchTrack.h"

bool YouState::ruledOut(const WatchTrack& track)
{
    return track.forced == false || track.notYouCount >= 2 || track.deskNotYou >= 2;
}

bool YouState::isRecognisedYou(const WatchTrack& track) const
{
    return youID == track.id && track.forced != true;
}
