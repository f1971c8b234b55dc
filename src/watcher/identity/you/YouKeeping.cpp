/*
 * Decides whether the user found earlier still holds, before YouChoice looks for a new one. A
 * stale track is dropped first, then probation is settled, and last the contrary evidence is
 * weighed, which therefore also covers a track that has just passed probation.
 */
#include "watcher/identity/you/YouKeeping.h"

#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/prints/PrintDistances.h"
#include "watcher/identity/you/YouAnalysis.h"
#include "watcher/identity/you/YouState.h"

namespace {

bool seenLately(const WatchTrack* track, double now)
{
    return track && now - track->lastSeen <= YouKeeping::unseen;
}

void checkProbation(const YouAnalysis& analysis, YouState& you, const Identity& identity)
{
    const WatchTrack* track = analysis.trackWithID(*you.maybeYouID);
    if (!seenLately(track, analysis.now)) {
        you.maybeYouID.reset();
        return;
    }
    // Both stay false until the track has been judged; probation then goes on until its time is
    // up.
    bool recognised = false;
    bool otherLike = false;
    if (const auto& j = track->lastJudge) {
        // With few others to compare, fixed distances decide, and between 0.97 and 1.05 the check
        // goes on.
        if (identity.othersCount() < 3) {
            recognised = j->you <= PrintDistances::probationYou;
            otherLike = j->you > PrintDistances::probationOther;
        } else {
            recognised = j->other > j->you;
            // With `you` at 1.00, an `other` of 0.89 means someone else, while 0.95 leaves it
            // open.
            otherLike = j->other < 0.9f * j->you;
        }
    }
    if (track->forced == true || recognised) {
        you.youID = you.maybeYouID;
        you.maybeYouID.reset();
    } else if (track->forced == false || otherLike || analysis.now - you.maybeYouSince > YouKeeping::probation) {
        you.maybeYouID.reset();
    }
}

}  // namespace

void YouKeeping::run(const YouAnalysis& analysis, YouState& you, const Identity& identity)
{
    const double now = analysis.now;
    const int faces = analysis.faceCount();
    if (you.youID && !seenLately(analysis.trackWithID(*you.youID), now)) {
        you.youID.reset();
        // With faces still in view youGone is not set, so this departure opens no probation.
        if (faces == 0) {
            // The user left an empty picture.
            you.youGone = now;
            you.othersSinceGone = false;
        }
    }
    // Stays set until the user next leaves an empty picture.
    if (you.youGone && faces >= 2)
        you.othersSinceGone = true;
    if (you.maybeYouID)
        checkProbation(analysis, you, identity);
    // Dropping the user on evidence leaves youGone alone, as they did not leave.
    if (you.youID)
        if (const WatchTrack* track = analysis.trackWithID(*you.youID);
            track && (track->forced == false || track->notYouCount >= 2))
            you.youID.reset();
}
