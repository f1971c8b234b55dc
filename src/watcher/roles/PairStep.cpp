/*
 * Gives one measured face its role and updates its track to match. run tries the roles in a fixed
 * order, from the user down to a person, and the first that fits wins. The user, the user on
 * probation and a face on a spot lose their evidence; a held-back face keeps it as it is. Only the
 * person path builds evidence and can end in a catch. Through the context the step also changes
 * the shared list of spots and the activity counts, so the order in which faces are run can
 * matter.
 */
#include "watcher/roles/PairStep.h"

#include "activity/Activity.h"
#include "watcher/roles/FaceTexts.h"
#include "watcher/roles/LifeSigns.h"
#include "watcher/roles/LookCatch.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/ScreenMap.h"
#include "watcher/setup/WatchRules.h"
#include "watcher/setup/WatchSpot.h"
#include "watcher/tracks/WatchMotion.h"
#include "watcher/tracks/WatchTrack.h"
#include "watcher/verdict/WatchVerdict.h"

#include <algorithm>

namespace {

// Metres per picture width of a face's width: a face is about 0.15 m wide.
constexpr double kFaceWidth = 0.15;
constexpr double kNarrowestFace = 0.01;

using Outcome = PairStep::Outcome;
using Context = PairStep::Context;

WatchFace faceOf(const WatchMeasure& m, const WatchTrack& track, WatchFace::Role role, QString label, QString card,
                 std::optional<double> aim = std::nullopt)
{
    return {track.id, m.box, role, std::move(label), std::move(card), aim};
}

Outcome you(const WatchMeasure& m, WatchTrack& track, const Context& context)
{
    // Cleared on every pass, so a track that later stops being the user starts from nothing and
    // not with evidence of an old look.
    track.evidence = 0;
    Outcome out;
    // Similar triangles: a focal length of 0.8 and a face 0.06 wide give 0.15 * 0.8 / 0.06 = 2 m.
    // The floor on the width limits this example to 12 m and keeps a zero width from dividing.
    const double distance = kFaceWidth * context.focal / std::max(kNarrowestFace, m.box.width());
    if (context.record)
        out.face = faceOf(m, track, WatchFace::Role::you, FaceTexts::youLabel(context.youSeated, distance),
                          FaceTexts::youCard(track, context.youSeated, distance));
    if (context.detail)
        out.detail = FaceTexts::youDetail(m, track.id, context.youSeated, distance);
    return out;
}

Outcome maybeYou(const WatchMeasure& m, WatchTrack& track, const Context& context)
{
    track.evidence = 0;
    Outcome out;
    if (context.record)
        out.face = faceOf(m, track, WatchFace::Role::you, FaceTexts::maybeYouLabel(),
                          FaceTexts::maybeYouCard(track.id));
    if (context.detail)
        out.detail = FaceTexts::maybeYouDetail(track.id);
    return out;
}

// A face the profile may yet recognise as the user: it gets a moment before
// it can count as someone else.
bool heldBack(const WatchMeasure& m, const WatchTrack& track, const Context& context)
{
    // Waiting makes sense only while no track is the user and a ready profile has a good view to
    // work with. The first print ends the wait early; holdBack ends it in any case.
    return !context.youID && context.profileReady && track.prints == 0 && m.goodView(false) &&
           context.now - track.firstSeen < PairStep::holdBack;
}

Outcome onSpot(const WatchMeasure& m, WatchTrack& track, const Context& context, bool learned, bool justLearned)
{
    track.evidence = 0;
    Outcome out;
    out.spotsChanged = justLearned;
    if (context.record)
        out.face = faceOf(m, track, learned ? WatchFace::Role::picture : WatchFace::Role::ignored,
                          FaceTexts::spotLabel(learned), FaceTexts::spotCard(track.id, learned));
    if (context.detail)
        out.detail = FaceTexts::spotDetail(track.id, learned, justLearned);
    return out;
}

void countPerson(const WatchMeasure& m, WatchTrack& track, const Context& context, bool caught, double distance)
{
    if (caught) {
        // A catch counts the person at once, even before countAfter has passed or when only a body
        // is seen. The two flags stay on the track, so later passes do not count it again.
        if (!track.counted) {
            track.counted = true;
            context.activity.person();
        }
        if (!track.lookedCounted) {
            track.lookedCounted = true;
            context.activity.looker(distance);
        }
    } else if (!track.counted && !m.bodyOnly && context.now - track.firstSeen >= PairStep::countAfter) {
        track.counted = true;
        context.activity.person();
    }
}

// Motion comes first because the verdict, the gate and the needed evidence all depend on it. The
// texts come last, so they show this pass's evidence and catches.
Outcome person(const WatchMeasure& m, WatchTrack& track, const Context& context)
{
    const double now = context.now;
    const WatchMotion motion = WatchMotion::follow(track, m.box, now, context.dt, context.focal, context.heat);
    const WatchVerdict::Context judging{context.rules, context.map, context.focal, context.yawSign};
    WatchVerdict verdict = WatchVerdict::judge(m, judging, motion.walking, motion.tight, motion.heading, 0);
    // Just after a catch the look gets a little more room, so a glance that
    // drifts to the screens' edge does not end the alert early. A walker gets
    // none, and the same question would bring the same answer.
    if (!verdict.looking && now - track.lastAlert < PairStep::recentCatch && !motion.walking) {
        WatchVerdict wider = WatchVerdict::judge(m, judging, motion.walking, motion.tight, motion.heading,
                                                 PairStep::recentAllowance);
        // A wider verdict that still finds no look is dropped, so the reason shown stays the one
        // from the normal margin.
        if (wider.looking)
            verdict = std::move(wider);
    }

    const double dwell = context.rules.dwell;
    const bool firstFrame = LookCatch::addEvidence(track, verdict.looking, context.dt, dwell);
    const bool open = LookCatch::gateOpen(verdict.looking, motion.newOnWalkway, m.box,
                                          WatchVerdict::needsNose(m, context.focal), m.turn.has_value(), firstFrame);
    // This pass's time is already in the evidence. With a dwell of 0.25 s, no tight spot or walk
    // and steps of 0.1 s, a look from zero is caught on its third pass, at 0.3 s.
    const bool caught = open && track.evidence >= LookCatch::needed(dwell, motion.tight, motion.walking);
    track.seenTime += context.dt;
    if (motion.walking)
        track.movingTime += context.dt;
    if (caught) {
        // Compare before lastAlert is overwritten. Each caught pass moves it on, so passes caught
        // at 10, 12.5 and 15 s are one catch: no gap is longer than 3 s.
        if (now - track.lastAlert > PairStep::catchesApart)
            track.catches += 1;
        track.lastAlert = now;
    }
    countPerson(m, track, context, caught, verdict.distance);

    Outcome out;
    out.caught = caught;
    if (context.record || context.detail) {
        const FaceTexts::Person seen{m, track, verdict, motion, caught, context.yawSign};
        // A look the verdict counts on a screen, within its margin beside
        // it, shows on that screen.
        const std::optional<double> shownAim =
            verdict.aim && verdict.looking ? std::optional(context.map.onNearest(*verdict.aim)) : verdict.aim;
        if (context.record)
            out.face = faceOf(m, track, FaceTexts::personRole(seen), FaceTexts::personLabel(seen),
                              FaceTexts::personCard(seen), shownAim);
        if (context.detail)
            out.detail = FaceTexts::personDetail(seen);
    }
    return out;
}

}  // namespace

PairStep::Outcome PairStep::run(const WatchMeasure& m, WatchTrack& track, const Context& context)
{
    // Done for every role, before any return: a track that stops being the user must not bring an
    // outdated still-since time into the picture test below.
    LifeSigns::notice(track, m, context.now);

    if (context.youID && track.id == *context.youID)
        return you(m, track, context);
    if (context.maybeYouID && track.id == *context.maybeYouID)
        return maybeYou(m, track, context);
    if (heldBack(m, track, context))
        return {};

    std::vector<WatchSpot>& spots = context.spots;
    // The first matching spot decides, so where spots overlap their order in the list matters.
    const auto spot = std::find_if(spots.begin(), spots.end(), [&](const WatchSpot& s) { return s.matches(m.box); });
    bool forgotten = false;
    if (spot == spots.end()) {
        // A face still since 100 s becomes a picture at 130 s, and this same pass already treats
        // it as one. A head without a face is never learned.
        if (!m.bodyOnly && context.now - track.stillSince >= pictureAfter) {
            spots.push_back({m.box, true});
            return onSpot(m, track, context, true, true);
        }
    } else if (!spot->learned || !track.showedLife) {
        // A spot that was not learned holds even a face that shows life; a learned one holds it
        // only until then.
        return onSpot(m, track, context, spot->learned, false);
    } else {
        // The picture came to life: someone sat very still where it was learned.
        spots.erase(spot);
        // The erase leaves the iterator invalid, so this flag alone carries the change on. The
        // face is then judged as a person in the same pass.
        forgotten = true;
    }

    Outcome out = person(m, track, context);
    out.spotsChanged = forgotten;
    return out;
}
