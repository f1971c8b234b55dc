/*
 * Decides which track is the user, then learns from that face. The steps share one YouState and
 * their order matters: following the body refreshes the place that the search for a returning face
 * compares with, and that candidate is used only if no desk-size face comes first. Probation is
 * considered last, when there is still no user. Only then do the seat and the profile learn, so
 * they learn from the track chosen in this same analysis.
 */
#include "watcher/identity/you/YouChoice.h"

#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/prints/FacePrinting.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/you/YouAnalysis.h"
#include "watcher/identity/you/YouState.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace {

// Video coordinates have y growing upwards: the top of a box is its largest y.
double topOf(const QRectF& box)
{
    return box.y() + box.height();
}

QRectF grown(const QRectF& box, double margin)
{
    return box.adjusted(-margin, -margin, margin, margin);
}

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
}

// Step 1: the user's upper body, and the hidden face placed on it.
void followBody(const YouAnalysis& a, YouState& you)
{
    if (a.people.empty())
        return;
    const PairView* yours = you.youID ? a.pairOf(*you.youID) : nullptr;
    if (yours) {
        const QPointF centre = yours->box.center();
        // Where bodies overlap, several can hold the face's centre; the narrowest is the closest
        // fit.
        const QRectF* narrowest = nullptr;
        for (const QRectF& body : a.people)
            if (grown(body, 0.02).contains(centre) && (!narrowest || body.width() < narrowest->width()))
                narrowest = &body;
        if (narrowest)
            you.youBody = YouState::Seen{*narrowest, a.now};
        // A visible face that no body holds leaves the old body as it was, rather than passing to
        // the overlap match.
        return;
    }
    if (!you.youBody || !(a.now - you.youBody->time < YouChoice::bodyKept))
        return;
    const QRectF last = you.youBody->box;
    const QRectF* best = &a.people.front();
    double bestArea = overlapArea(*best, last);
    for (const QRectF& body : a.people.subspan(1))
        if (const double area = overlapArea(body, last); area > bestArea) {
            best = &body;
            bestArea = area;
        }
    // A body that moved clear of its last box still matches when near: with both 0.3 wide, the
    // centres may lie 0.18 apart.
    if (bestArea > 0 || distance(best->center(), last.center()) <= 0.6 * std::max(best->width(), last.width())) {
        you.youBody = YouState::Seen{*best, a.now};
        // Renewing the time here keeps the return window open for as long as the body is followed,
        // however long the face stays hidden.
        you.youLast = YouState::Seen{YouChoice::headOf(*best), a.now};
    }
}

// Step 2: a face that is probably the user coming back.
const PairView* returnCandidate(const YouAnalysis& a, double seatRadius, const YouState& you)
{
    if (!you.youLast || a.now - you.youLast->time > YouChoice::returnWindow)
        return nullptr;
    const QRectF last = you.youLast->box;
    const double since = a.now - you.youLast->time;
    // k / width is the distance in metres of a 15 cm face.
    const double k = a.focal > 0 ? 0.15 * a.focal : 0.105;
    std::optional<QRectF> zone;
    if (you.youBody && a.now - you.youBody->time <= YouChoice::bodyZoneAge)
        zone = grown(you.youBody->box, 0.03);
    const PairView* best = nullptr;
    double bestDistance = 0;
    for (const PairView& pair : a.pairs) {
        const WatchTrack* track = a.trackOf(pair);
        if (!pair.isFace() || !track || you.youID == track->id || YouState::ruledOut(*track) || track->known)
            continue;
        const double width = pair.box.width();
        // The floor of 0.006 keeps a vanishing width from dividing by zero.
        const double metresNow = k / std::max(width, 0.006);
        const double metresThen = k / std::max(last.width(), 0.006);
        // The allowance grows by 1.5 m for each second. From 0.7 m to 2.1 m is a change of 1.4 m:
        // too much after 0.5 s (1.15 m allowed), possible after 1 s (1.9 m).
        if (std::abs(metresNow - metresThen) > 1.5 * since + 0.4)
            continue;
        const QPointF centre = pair.box.center();
        // A small face where someone usually sits is that someone.
        if (width < std::min(0.07, seatRadius) && a.sitsThere && a.sitsThere(centre))
            continue;
        // A head belongs in the upper half of the zone: if the zone reaches from y 0.1 to 0.7, the
        // centre must be at 0.4 or above.
        const bool onBody = zone && zone->contains(centre) && centre.y() >= topOf(*zone) - 0.5 * zone->height();
        // Away from the body only a track younger than 0.5 s counts, since an older one may have
        // been someone else all along. A face 0.15 wide may be 0.45 away; small faces get at least
        // 0.3.
        const bool newNearby = a.now - track->firstSeen < 0.5 &&
                               distance(centre, last.center()) <= std::max(3 * std::max(width, last.width()), 0.3);
        if (!onBody && !newNearby)
            continue;
        const double d = distance(centre, last.center());
        if (!best || d < bestDistance) {
            best = &pair;
            bestDistance = d;
        }
    }
    return best;
}

// Step 3: a new user track, at the desk, returning, or by votes.
void choose(const YouAnalysis& a, double seatRadius, const PairView* candidate, YouState& you)
{
    // Without a user the claims are tried in order: the widest desk-size face, the returning face,
    // then the track with the most votes among those forced or voted in.
    if (!you.youID) {
        const PairView* widest = nullptr;
        for (const PairView& pair : a.pairs) {
            const WatchTrack* track = a.trackOf(pair);
            // A face at desk size is the user unless its prints ruled it out: the
            // user in other light must never be blurred by their own look.
            if (pair.isFace() && track && pair.box.width() >= seatRadius && !YouState::ruledOut(*track) &&
                (!widest || pair.box.width() > widest->box.width()))
                widest = &pair;
        }
        const PairView* chosen = widest ? widest : candidate;
        if (!chosen) {
            const WatchTrack* bestTrack = nullptr;
            for (const PairView& pair : a.pairs) {
                const WatchTrack* track = a.trackOf(pair);
                // Heads found by body pose may win here too, as the votes belong to the track and
                // not to the present view.
                if (track && (track->forced == true || track->youVotes >= YouChoice::votedYou) &&
                    (!bestTrack || track->youVotes > bestTrack->youVotes)) {
                    bestTrack = track;
                    chosen = &pair;
                }
            }
        }
        if (chosen)
            you.youID = a.trackOf(*chosen)->id;
        return;
    }
    // The user's face is hidden and a face came back where it should.
    if (candidate && !a.pairOf(*you.youID))
        you.youID = a.trackOf(*candidate)->id;
}

// Step 4: someone with a better claim takes the user's place.
void takeOver(const YouAnalysis& a, double seatRadius, YouState& you)
{
    if (!you.youID)
        return;
    const WatchTrack* current = a.trackWithID(*you.youID);
    if (!current || current->forced == true)
        return;
    const bool settled = you.seat.samples >= DeskSeat::settled;
    // Once the seat is settled, a user whose face has desk size cannot be replaced here. Before
    // that, size proves little and the place stays open to challenge.
    if (!(current->box.width() < seatRadius || !settled))
        return;
    for (const PairView& pair : a.pairs) {
        const WatchTrack* track = a.trackOf(pair);
        if (!track || track->id == current->id || !pair.isFace() || YouState::ruledOut(*track))
            continue;
        const bool atDesk = pair.box.width() >= seatRadius && settled;
        // Votes unseat the user only while the user's own track is below the same threshold, so
        // two recognised faces do not swap back and forth.
        const bool outvotes = track->youVotes >= YouChoice::votedYou && current->youVotes < YouChoice::votedYou;
        if (track->forced == true || atDesk || outvotes) {
            if (a.log) {
                char line[128];
                std::snprintf(line, sizeof line, "#%lld is you (at your desk, or recognised), not #%lld",
                              static_cast<long long>(track->id), static_cast<long long>(current->id));
                a.log(line);
            }
            // The first pair with a claim wins, in pair order; claims are not weighed against each
            // other.
            you.youID = track->id;
            return;
        }
    }
}

// Step 5: a single newcomer into the picture the user left empty.
void startProbation(const YouAnalysis& a, YouState& you)
{
    // youGone and othersSinceGone come from YouKeeping, which has to run earlier in the analysis.
    // A second face since the user left makes the newcomer ambiguous, so no probation starts.
    if (you.youID || you.maybeYouID || !you.youGone || a.now - *you.youGone > YouChoice::goneWindow ||
        you.othersSinceGone || a.faceCount() != 1)
        return;
    for (const PairView& pair : a.pairs) {
        const WatchTrack* track = a.trackOf(pair);
        if (!pair.isFace() || !track)
            continue;
        // A track older than 0.5 s did not just walk in. Passing only sets maybeYouID; YouKeeping
        // makes it the user, or drops it, in a later analysis.
        if (a.now - track->firstSeen < 0.5 && track->forced != false && !track->known) {
            you.maybeYouID = track->id;
            you.maybeYouSince = a.now;
            if (a.log) {
                char line[128];
                std::snprintf(line, sizeof line,
                              "face back into an empty picture %.1f s after you left: probably you, checking",
                              a.now - *you.youGone);
                a.log(line);
            }
        }
        return;
    }
}

// Step 6: where the user's face is and how it is turned.
void remember(const PairView& pair, double now, YouState& you)
{
    you.youLast = YouState::Seen{pair.box, now};
    // Without a yaw the place is still renewed, while trail and pose keep their last values.
    if (!pair.yaw)
        return;
    you.yawTrail.push_back({now, *pair.yaw});
    std::erase_if(you.yawTrail, [now](const YouState::Yaw& y) { return now - y.t > YouChoice::yawSpan; });
    // A missing pitch keeps the previous one, so the pose does not jump to level.
    you.youPose = {*pair.yaw, pair.pitch.value_or(you.youPose.pitch), pair.roll};
}

}  // namespace

QRectF YouChoice::headOf(const QRectF& body)
{
    // For a body 0.5 wide with its top at 0.8, the head is 0.2 square from y 0.575 to 0.775, just
    // under the top of the box.
    const double w = body.width();
    return QRectF(body.center().x() - 0.2 * w, topOf(body) - 0.45 * w, 0.4 * w, 0.4 * w);
}

YouChoice::Outcome YouChoice::run(const YouAnalysis& a, double seatRadius, YouState& you, Identity& identity)
{
    Outcome outcome;
    followBody(a, you);
    const PairView* candidate = returnCandidate(a, seatRadius, you);
    choose(a, seatRadius, candidate, you);
    takeOver(a, seatRadius, you);
    startProbation(a, you);

    // Cleared before the early returns, so it is true only when this analysis shows the user's
    // face at the seat. The next printing step reads it.
    you.youSeated = false;
    if (!you.youID)
        return outcome;
    // Having a user again ends the wait for a newcomer, even if their face has no pair in this
    // analysis.
    you.youGone.reset();
    const PairView* yours = a.pairOf(*you.youID);
    if (!yours)
        return outcome;
    // A head found by body pose updates place and pose too, but seat and profile learn from faces
    // alone.
    remember(*yours, a.now, you);
    if (!yours->isFace())
        return outcome;
    // Cannot be null: pairOf matched this pair through its track.
    WatchTrack& track = *a.trackOf(*yours);
    if (you.seat.seats(yours->box.width())) {
        you.youSeated = true;
        outcome.seatDue = you.seat.learn(yours->box);
        if (track.forced != false && yours->goodView) {
            // Taken for the user by place alone (at the desk, or coming back) until a print agrees.
            const bool confirmed = track.forced == true || track.youVotes > 0;
            // An empty result leaves the count alone, a learned print clears it, and a refused one
            // adds to it; at two, YouKeeping takes the user's place away.
            if (const std::optional<bool> learned = identity.learnYou(yours->box, a.frame, a.now, confirmed)) {
                track.notYouCount = *learned ? 0 : track.notYouCount + 1;
                // The print agreed with a track held by place alone, so it earns a vote. Tracks
                // already confirmed get none here.
                if (*learned && !confirmed)
                    FacePrinting::vote(track, true);
            }
        }
    }
    // Outside the seat test, so a change in size from elsewhere is also reported, once the user's
    // face is in view.
    if (identity.count() != you.lastCount) {
        you.lastCount = identity.count();
        outcome.countChanged = true;
    }
    return outcome;
}
