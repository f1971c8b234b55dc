#include "watcher/identity/prints/FacePrinting.h"

#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/prints/PrintDistances.h"
#include "watcher/identity/you/YouAnalysis.h"
#include "watcher/identity/you/YouState.h"

#include <algorithm>
#include <cstdio>

namespace {

// The face to print of the user recognised away from the desk (at the desk the
// learning prints them instead), of anyone else, or of the user on probation.
bool isCandidate(const PairView& pair, const WatchTrack& track, const YouState& you, double seatRadius, double now)
{
    if (you.isRecognisedYou(track))
        return pair.isFace() && pair.box.width() < seatRadius && pair.looseView &&
               now - track.lastPrintTime >= FacePrinting::youGap;
    // The user by mark is never printed again.
    if (you.youID == track.id)
        return false;
    if (pair.isFace() && pair.goodView)
        return true;
    return pair.isFace() && you.maybeYouID == track.id && pair.looseView;
}

void judgeYou(WatchTrack& track, const FeaturePrint& print, const Identity& identity, const YouAnalysis& analysis)
{
    if (!identity.ready())
        return;
    const Identity::Judgement j = identity.judge(print);
    // Only a clear case against: much nearer someone else than the user.
    if (identity.othersCount() > 2 && j.other < 0.6f * j.you) {
        ++track.notYouCount;
        if (analysis.log) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "#%lld, taken for you, prints like someone else (%.2f to you, %.2f to others)",
                          static_cast<long long>(track.id), double(j.you), double(j.other));
            analysis.log(line);
        }
    }
}

void judgeOther(WatchTrack& track, const PairView& pair, FeaturePrint print, double seatRadius, const YouState& you,
                Identity& identity, double now)
{
    const bool ready = identity.ready();
    Identity::Judgement j{};
    if (ready) {
        j = identity.judge(print);
        track.lastJudge = WatchTrack::Judgement{j.you, j.other};
        // Someone sits at the desk while the user is not seen there.
        if (!you.youSeated && pair.box.width() >= seatRadius) {
            if (j.isYou)
                track.deskNotYou = 0;
            else if (j.you > PrintDistances::ruledOutBeyond * identity.limit())
                ++track.deskNotYou;
        }
    }
    if (track.forced) {
        track.youVotes = *track.forced ? 1 : -1;
        return;
    }
    if (you.youSeated) {
        if (ready && j.you <= identity.limit()) {
            FacePrinting::vote(track, j.isYou);
        } else {
            // The user is at the desk, so this face is someone else.
            identity.addOther(std::move(print), now);
            track.youVotes = -1;
        }
    } else if (ready) {
        FacePrinting::vote(track, j.isYou);
    }
}

}  // namespace

void FacePrinting::vote(WatchTrack& track, bool isYou)
{
    const double v = isYou ? 1 : -1;
    track.youVotes = track.prints == 1 ? 0.6 * v : 0.4 * v + 0.6 * track.youVotes;
}

void FacePrinting::run(const YouAnalysis& analysis, double seatRadius, YouState& you, Identity& identity)
{
    const double now = analysis.now;
    candidates_.clear();
    for (size_t i = 0; i < analysis.pairs.size(); ++i)
        if (const WatchTrack* track = analysis.trackOf(analysis.pairs[i]);
            track && isCandidate(analysis.pairs[i], *track, you, seatRadius, now))
            candidates_.push_back(i);
    // The least printed first, then the longest unprinted.
    std::stable_sort(candidates_.begin(), candidates_.end(), [&](size_t a, size_t b) {
        const WatchTrack& ta = *analysis.trackOf(analysis.pairs[a]);
        const WatchTrack& tb = *analysis.trackOf(analysis.pairs[b]);
        if (ta.prints != tb.prints)
            return ta.prints < tb.prints;
        return ta.lastPrintTime < tb.lastPrintTime;
    });
    int left = budget;
    for (size_t index : candidates_) {
        if (left == 0)
            break;
        const PairView& pair = analysis.pairs[index];
        WatchTrack& track = *analysis.trackOf(pair);
        if (now - track.lastPrintTime < faceGap)
            continue;
        // A failed print spends the budget and counts too.
        track.lastPrintTime = now;
        ++track.prints;
        --left;
        std::optional<FeaturePrint> print = identity.print(pair.box, analysis.frame, false);
        if (!print)
            continue;
        track.lastPrint = *print;
        if (you.isRecognisedYou(track))
            judgeYou(track, *print, identity, analysis);
        else
            judgeOther(track, pair, std::move(*print), seatRadius, you, identity, now);
    }
}
