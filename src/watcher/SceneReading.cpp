/*
 * Turns one frame into the measures, people and bodies that the decision pass reads. The context
 * is filled first from the shared state, so the finder searches with what earlier passes left
 * there. The input is cleared before the results go in, so nothing from an earlier frame stays in
 * its lists.
 */
#include "watcher/SceneReading.h"

#include "platform/camera/VideoFrame.h"
#include "watcher/WatchState.h"
#include "watcher/scene/LumaView.h"
#include "watcher/setup/LogFile.h"

SceneReading::SceneReading(FaceDetector& faces, LandmarkDetector& landmarks, BodyDetector& bodies,
                           AspectChanged aspectChanged)
    : finder_(faces, landmarks, bodies), aspectChanged_(std::move(aspectChanged))
{
}

WatchMeasure SceneReading::headMeasure(const BodyHead& head)
{
    WatchMeasure m;
    m.box = head.box;
    m.turn = head.turn;
    m.bodyOnly = true;
    m.bothEyes = head.bothEyes;
    return m;
}

void SceneReading::fillContext(const WatchState& state)
{
    const YouState& you = state.you;
    context_.tracks.clear();
    for (const WatchTrack& track : state.tracking.tracks)
        context_.tracks.push_back({track.box, track.lastSeen, track.bodyOnly, you.youID == track.id});
    context_.youLast = you.youLast ? std::optional<double>(you.youLast->time) : std::nullopt;
    context_.youSeated = you.youSeated;
    context_.bodies = state.setup.rules.bodies;
    // With a focal length of zero or less the context keeps its previous value, since this field
    // is not reset here as the tracks are.
    if (state.focal.focal > 0)
        context_.focal = state.focal.focal;
}

void SceneReading::prepare(const WatchState& state)
{
    const QString why = finder_.unavailable();
    // The flag is set only when a log is open, so with logging off the reason waits until a later
    // call finds one.
    if (!toldUnavailable_ && state.log) {
        toldUnavailable_ = true;
        if (!why.isEmpty())
            state.log->write(why);
    }
}

void SceneReading::read(WatchState& state, const VideoFrame& frame, double now)
{
    if (!toldUnavailable_ && state.log)
        prepare(state);
    if (state.search.takeAspect(frame.aspect()) && aspectChanged_)
        aspectChanged_(frame.aspect());

    fillContext(state);
    const SceneFound& found = finder_.find(frame, now, context_, state.search);

    SceneInput& input = state.input;
    input.clear();
    const LumaView luma = LumaView::of(frame);
    for (const SceneFound::Face& face : found.faces)
        input.measures.push_back(WatchMeasure::measure(face.observation, found.landmarksOf(face), luma));
    for (const BodyHead& head : found.heads)
        input.measures.push_back(headMeasure(head));
    input.people.assign(found.people.begin(), found.people.end());
    input.bodies.assign(found.bodies.begin(), found.bodies.end());
    input.bodiesSearched = found.bodiesSearched;
}
