#pragma once

#include "watcher/scene/SceneContext.h"
#include "watcher/scene/SceneFinder.h"
#include "watcher/scene/WatchMeasure.h"

#include <functional>

class BodyDetector;
class FaceDetector;
class LandmarkDetector;
class VideoFrame;
struct WatchState;

// The finding half of each scene analysis with real detectors, on the ".watch"
// queue: what the watcher follows steers the searches; every face found is
// measured once, each head that only body pose saw becomes a body-only
// measure, and all of it goes into the watch state's input for the decision
// pass. Detectors that cannot work find nothing; the watch log says why once.
class SceneReading {
public:
    // Called when the picture's aspect changed, with the new width over height.
    using AspectChanged = std::function<void(double)>;

    SceneReading(FaceDetector& faces, LandmarkDetector& landmarks, BodyDetector& bodies,
                 AspectChanged aspectChanged = {});

    void read(WatchState& state, const VideoFrame& frame, double now);

    // When a camera starts: has the detectors ready (loading them takes long,
    // and must not count as the cost of an analysis) and tells the log, once,
    // which of them cannot work.
    void prepare(const WatchState& state);

    // A head found by body pose, measured: its box, turn and eyes, nothing else.
    static WatchMeasure headMeasure(const BodyHead& head);

private:
    void fillContext(const WatchState& state);

    SceneFinder finder_;
    AspectChanged aspectChanged_;
    // Reused from analysis to analysis.
    SceneContext context_;
    bool toldUnavailable_ = false;
};
