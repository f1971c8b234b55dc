#include "watcher/DecisionPass.h"

#include "watcher/EyeShareSlot.h"
#include "watcher/WatchState.h"

#include <algorithm>

DecisionPass::Handoff DecisionPass::run(WatchState& state, const VideoFrame&, double now)
{
    state.focal.focal = FocalLength::current(state.focal, state.you.seat, state.setup, state.search.lastAspect);
    others_.clear();
    // Tracks, the yaw sign, feature prints and votes, the user's track kept or
    // lost, bodies, who is the user, and each person's look and role join here,
    // in this order, with the tracking, recognition and looking verdict.

    // Closing steps. Lost tracks, stored picture spots, the look alert, counted
    // time, heat maps and the log line join around the share as they come.
    shareWithEyes(state, now);
    return {};
}

void DecisionPass::shareWithEyes(WatchState& state, double now)
{
    state.pace.interval = std::max(minInterval, intervalOverCost * state.pace.cost);

    const YouState& you = state.you;
    const bool recent = you.youLast && now - you.youLast->time < youBoxAge;
    values_.youBox = recent ? std::optional<QRectF>(you.youLast->box) : std::nullopt;
    values_.youTime = recent ? you.youLast->time : 0;
    values_.pose = you.youPose;
    values_.seated = you.youSeated && you.youID.has_value();
    if (you.yawTrail.empty()) {
        values_.turning = false;
    } else {
        const auto [low, high] = std::minmax_element(you.yawTrail.begin(), you.yawTrail.end(),
                                                     [](const auto& a, const auto& b) { return a.yaw < b.yaw; });
        values_.turning = high->yaw - low->yaw > turningSpan;
    }
    values_.interval = state.pace.interval;
    values_.face = you.youLast;
    values_.body = you.youBody;
    values_.others = others_;
    // Only an analysis that searched for poses replaces them; the others leave
    // the last ones, with their own time.
    if (state.input.bodiesSearched) {
        values_.bodies = std::make_shared<const std::vector<BodyPose>>(state.input.bodies);
        values_.bodiesTime = now;
    }
    share_.writePass(values_);
}
