/*
 * Runs one decision pass over the measures of an analysed frame. It matches them to tracks, lets
 * recognition work on the pairs, judges each pair, and from that settles the alert and the values
 * shared with the eyes. pairs_ links the steps: each entry holds the position of a measure and of
 * its track. Results gather in members that run() resets or a later step refills, so the steps
 * must keep their order and passes must not overlap.
 */
#include "watcher/DecisionPass.h"

#include "activity/Activity.h"
#include "watcher/EyeShareSlot.h"
#include "watcher/WatchState.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/Recognition.h"
#include "watcher/identity/you/YouAnalysis.h"
#include "watcher/roles/PairStep.h"
#include "watcher/roles/WatchAlert.h"
#include "watcher/setup/LogFile.h"

#include <algorithm>

// The callback captures `this`, so the object must stay at the same address for as long as the
// callback is in use.
DecisionPass::DecisionPass(Services services)
    : s_(std::move(services)), walkedPast_([this] { s_.activity.passer(); })
{
}

DecisionPass::Handoff DecisionPass::run(WatchState& state, const VideoFrame& frame, double now)
{
    // Worked out first, because both recognition and the pair step read it from the state.
    state.focal.focal = FocalLength::current(state.focal, state.you.seat, state.setup, state.search.lastAspect);
    // A working copy for this pass; storeSpotsIfChanged() puts it back only if a pair reported a
    // change.
    spots_ = state.setup.spots;
    spotsChanged_ = false;
    caught_ = false;
    faces_.clear();
    details_.clear();

    matchTracks(state, now);
    voteYawSign(state);
    recognise(state, frame, now);
    judgePairs(state, now);

    // gatherOthers() looks tracks up by the positions in pairs_, so it has to run before
    // loseTracks() works on the track list. The hold is likewise taken from the tracks as they
    // were judged.
    gatherOthers(state);
    const bool held = alertHeld(state, now);
    state.tracking.loseTracks(now, state.you.youID, state.you.maybeYouID, walkedPast_);
    state.tracking.expireGhosts(now, walkedPast_);
    shareWithEyes(state, now);
    storeSpotsIfChanged(state);

    Handoff handoff;
    // The alert is wanted if a pair was caught in this pass or an earlier track still holds it.
    handoff.alertEdge = WatchAlert::settle(state.alert, caught_ || held, now, s_.activity);
    WatchAlert::countTime(state.alert, now, state.you.youSeated, s_.activity);
    state.heat.fade(now, [this](const WatchHeatMaps& heat) { heat.save(s_.defaults); });
    if (state.log)
        logPass(state, now, handoff.alertEdge);
    if (state.setup.report)
        handoff.faces = faces_;
    return handoff;
}

void DecisionPass::matchTracks(WatchState& state, double now)
{
    state.tracking.match(state.input.measures, now, pairs_, walkedPast_);
}

void DecisionPass::voteYawSign(WatchState& state)
{
    bool changed = false;
    // The vote stands left of the `||` so that each paired measure votes; the other way round,
    // voting would stop after the first change.
    for (const WatchTracks::Pair& pair : pairs_)
        changed = state.yawSign.vote(state.input.measures[pair.measure]) || changed;
    if (changed)
        state.yawSign.save(s_.defaults);
}

void DecisionPass::recognise(WatchState& state, const VideoFrame& frame, double now)
{
    pairViews_.clear();
    for (const WatchTracks::Pair& pair : pairs_)
        pairViews_.push_back(PairView::of(state.input.measures[pair.measure], pair.track));
    // The two callbacks below keep these plain pointers, so they are valid only while the state
    // and its log live.
    const WatchHeatMaps* heat = &state.heat;
    LogFile* log = state.log.get();
    const YouAnalysis analysis{
        .pairs = pairViews_,
        .tracks = state.tracking.tracks,
        .frame = frame,
        .now = now,
        .people = state.input.people,
        .focal = state.focal.focal,
        .sitsThere = [heat](QPointF point) { return heat->sitsThere(point); },
        .log = log ? YouAnalysis::LogLine([log](std::string_view line) {
            log->write(QString::fromUtf8(line.data(), qsizetype(line.size())));
        })
                   : YouAnalysis::LogLine(),
    };
    s_.recognition.decide(analysis);
}

void DecisionPass::judgePairs(WatchState& state, double now)
{
    const YouState& you = state.you;
    // Shared by all pairs except for `dt`, which depends on the track and is filled in on a copy
    // for each pair.
    const PairStep::Context context{
        .now = now,
        .dt = 0,
        .rules = state.setup.rules,
        .map = state.setup.map,
        .spots = spots_,
        .youID = you.youID,
        .maybeYouID = you.maybeYouID,
        .youSeated = you.youSeated,
        .profileReady = s_.identity.ready(),
        .focal = state.focal.focal,
        .yawSign = state.yawSign.sign,
        .heat = state.heat,
        .activity = s_.activity,
        .record = state.setup.report,
        .detail = state.log != nullptr,
    };
    for (const WatchTracks::Pair& pair : pairs_) {
        WatchTrack& track = state.tracking.tracks[pair.track];
        const WatchMeasure& m = state.input.measures[pair.measure];
        PairStep::Context step = context;
        step.dt = track.timeStep(now);
        track.extendTrail(now, m.box);
        PairStep::Outcome outcome = PairStep::run(m, track, step);
        // Accumulates over the pairs: one catch, or one changed spot, counts for the whole pass.
        caught_ = caught_ || outcome.caught;
        spotsChanged_ = spotsChanged_ || outcome.spotsChanged;
        if (outcome.face)
            faces_.push_back(std::move(*outcome.face));
        if (!outcome.detail.isEmpty())
            details_.push_back(std::move(outcome.detail));
    }
}

void DecisionPass::gatherOthers(const WatchState& state)
{
    others_.clear();
    const YouState& you = state.you;
    for (const WatchTracks::Pair& pair : pairs_) {
        const WatchTrack& track = state.tracking.tracks[pair.track];
        // Skips the recognised user, the possible one, and measures with a body but no face. While
        // youID is empty it equals no track id, so it excludes nobody.
        if (track.id == you.youID || track.id == you.maybeYouID || state.input.measures[pair.measure].bodyOnly)
            continue;
        others_.push_back(state.input.measures[pair.measure].box);
    }
}

bool DecisionPass::alertHeld(const WatchState& state, double now) const
{
    // One holding track is enough; with no tracks the answer is false.
    return std::any_of(state.tracking.tracks.begin(), state.tracking.tracks.end(), [&](const WatchTrack& track) {
        return WatchAlert::holds(track, now, state.setup.rules.release);
    });
}

void DecisionPass::storeSpotsIfChanged(WatchState& state)
{
    if (!spotsChanged_)
        return;
    // The state gets the new spots first, so the next pass starts from them even when no
    // storeSpots callback is set.
    state.setup.spots = spots_;
    if (s_.storeSpots)
        s_.storeSpots(spots_);
}

void DecisionPass::logPass(WatchState& state, double now, const std::optional<bool>& edge)
{
    const YouState& you = state.you;
    // `summary` is handed over as a function, so its text is built only if the log asks for it.
    // The caller must have checked that a log exists, as it is dereferenced below.
    const WatchAlert::LogInputs inputs{
        .measures = int(state.input.measures.size()),
        .youSeated = you.youSeated,
        .youFound = you.youID.has_value(),
        .youBodySeen = you.youBody ? std::optional<double>(you.youBody->time) : std::nullopt,
        .focal = state.focal.focal,
        .focalSource = focalSourceName(state.focal.source),
        .cost = state.pace.cost,
        .edge = edge,
        .details = details_,
        .summary = [this] { return s_.identity.summary(); },
    };
    WatchAlert::log(state.alert, now, inputs, *state.log);
}

void DecisionPass::shareWithEyes(WatchState& state, double now)
{
    // The pause grows with the measured cost of an analysis but never drops below minInterval.
    state.pace.interval = std::max(minInterval, intervalOverCost * state.pace.cost);

    const YouState& you = state.you;
    // Once the last sighting is youBoxAge old or older, the box is withdrawn and its time set to
    // 0.
    const bool recent = you.youLast && now - you.youLast->time < youBoxAge;
    values_.youBox = recent ? std::optional<QRectF>(you.youLast->box) : std::nullopt;
    values_.youTime = recent ? you.youLast->time : 0;
    values_.pose = you.youPose;
    values_.seated = you.youSeated && you.youID.has_value();
    // An empty trail has no smallest or largest element to dereference, so it is handled apart.
    if (you.yawTrail.empty()) {
        values_.turning = false;
    } else {
        // Turning means that the spread of the trail, not its last step, exceeds turningSpan: yaws
        // of 5, -10 and 20 give a spread of 30.
        const auto [low, high] = std::minmax_element(you.yawTrail.begin(), you.yawTrail.end(),
                                                     [](const auto& a, const auto& b) { return a.yaw < b.yaw; });
        values_.turning = high->yaw - low->yaw > turningSpan;
    }
    values_.interval = state.pace.interval;
    // Passed on whatever its age, unlike youBox above.
    values_.face = you.youLast;
    values_.body = you.youBody;
    values_.others = others_;
    // Only an analysis that searched for poses replaces them; the others leave
    // the last ones, with their own time.
    if (state.input.bodiesSearched) {
        // A fresh immutable list each time, so a reader still holding the previous pointer keeps
        // an unchanged list.
        values_.bodies = std::make_shared<const std::vector<BodyPose>>(state.input.bodies);
        values_.bodiesTime = now;
    }
    // Handed over in one call at the end, once all fields belong to this pass.
    s_.share.writePass(values_);
}
