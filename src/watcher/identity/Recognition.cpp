/*
 * Runs the recognition steps of each analysis and applies the user's own marks, both working on
 * the same tracks, profile and user record. An analysis passes through printing, keeping and
 * choosing in turn, each step changing the shared state in place. A mark overrides the votes of a
 * track and also teaches the profile from its last print.
 */
#include "watcher/identity/Recognition.h"

#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/you/YouAnalysis.h"
#include "watcher/identity/you/YouChoice.h"
#include "watcher/identity/you/YouKeeping.h"

namespace {

WatchTrack* trackAt(QPointF point, std::span<WatchTrack> tracks)
{
    // Where boxes overlap, the earlier track in the span wins.
    for (WatchTrack& track : tracks)
        if (track.box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(point))
            return &track;
    return nullptr;
}

}  // namespace

Recognition::Recognition(Identity& identity, Defaults& defaults, YouState& you, PublishViews publishViews)
    : identity_(identity), defaults_(defaults), publishViews_(std::move(publishViews)), you_(you)
{
}

void Recognition::decide(const YouAnalysis& analysis)
{
    // Once per analysis: learning the seat below does not move it mid-way.
    const double radius = seatRadius();
    printing_.run(analysis, radius, you_, identity_);
    YouKeeping::run(analysis, you_, identity_);
    const YouChoice::Outcome outcome = YouChoice::run(analysis, radius, you_, identity_);
    if (outcome.seatDue)
        you_.seat.save(defaults_);
    if (outcome.countChanged)
        publishViews();
}

bool Recognition::markYou(QPointF point, std::span<WatchTrack> tracks, double now)
{
    WatchTrack* track = trackAt(point, tracks);
    if (!track)
        return false;
    // While this is set, judgeOther pins the votes at 1 or -1 instead of averaging in a new
    // judgement.
    track->forced = true;
    track->youVotes = 1;
    track->evidence = 0;
    // A track without a print is still marked, but the profile gains nothing from it.
    if (track->lastPrint)
        identity_.addYou(*track->lastPrint, now);
    you_.youID = track->id;
    publishViews();
    return true;
}

bool Recognition::markNotYou(QPointF point, std::span<WatchTrack> tracks, double now)
{
    WatchTrack* track = trackAt(point, tracks);
    if (!track)
        return false;
    track->forced = false;
    track->youVotes = -1;
    if (track->lastPrint)
        identity_.addOther(*track->lastPrint, now);
    // Cleared only when this very track was the user, so marking a bystander leaves the user's
    // track alone.
    if (you_.youID == track->id)
        you_.youID.reset();
    // Nothing is published, as addOther leaves the count of the user's prints unchanged.
    return true;
}

void Recognition::forgetFace()
{
    identity_.forget();
    you_.seat = DeskSeat{};
    DeskSeat::remove(defaults_);
    publishViews();
}

void Recognition::publishViews()
{
    // Calling an empty std::function would throw.
    if (publishViews_)
        publishViews_(identity_.count());
}
