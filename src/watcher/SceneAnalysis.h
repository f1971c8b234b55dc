#pragma once

#include "watcher/DecisionPass.h"

#include <functional>

class Clock;
class VideoFrame;
struct WatchState;

// The scene analysis job on the ".watch" queue, for each frame the frame side
// picks: find what the picture holds, then the decision pass; the time it took
// goes into the smoothed cost that sets the pace of the next ones.
class SceneAnalysis {
public:
    // How much of a new cost reading goes into the smoothed cost: one slow
    // analysis must not halve the rate.
    static constexpr double costWeight = 0.1;

    struct Hooks {
        // Finds the faces, eyes and bodies of the frame. Comes with the detectors.
        std::function<void(WatchState&, const VideoFrame&, double now)> find;
        // Whatever a pass hands to the main queue, when it hands anything.
        std::function<void(DecisionPass::Handoff)> handOff;
    };

    SceneAnalysis(WatchState& state, DecisionPass::Services pass, Clock& clock, Hooks hooks);

    // One analysis of the frame taken at `now`.
    void run(const VideoFrame& frame, double now);

private:
    WatchState& state_;
    Clock& clock_;
    Hooks hooks_;
    DecisionPass pass_;
};
