/*
 * Times the finding hook and the decision pass together over one shared state, and passes on a
 * handoff with something in it only after the cost is stored.
 */
#include "watcher/SceneAnalysis.h"

#include "platform/timing/Clock.h"
#include "watcher/WatchState.h"

SceneAnalysis::SceneAnalysis(WatchState& state, DecisionPass::Services pass, Clock& clock, Hooks hooks)
    : state_(state), clock_(clock), hooks_(std::move(hooks)), pass_(std::move(pass))
{
}

void SceneAnalysis::run(const VideoFrame& frame, double now)
{
    const double start = clock_.monotonic();
    if (hooks_.find)
        hooks_.find(state_, frame, now);
    DecisionPass::Handoff handoff = pass_.run(state_, frame, now);
    ScenePace& pace = state_.pace;
    // With a cost of 0.02, a reading of 0.12 gives 0.018 + 0.012 = 0.03.
    pace.cost = (1 - costWeight) * pace.cost + costWeight * (clock_.monotonic() - start);
    if (!handoff.empty() && hooks_.handOff)
        hooks_.handOff(std::move(handoff));
}
