#pragma once

#include "watcher/scene/SceneContext.h"
#include "watcher/scene/SceneFound.h"
#include "watcher/scene/SceneSearch.h"

#include <QString>

#include <vector>

class BodyDetector;
class FaceDetector;
class LandmarkDetector;
class VideoFrame;

// The finding half of one scene analysis, on the ".watch" queue: one batch of
// face searches (the search's plan for this analysis), merged; landmarks once
// for all found faces (the user's own marked as a face whose look is not
// judged); heads by body pose and upper bodies when their cadence
// and the sensitivity allow. Detectors that cannot work find nothing, and the
// analysis goes on. Buffers live from one analysis to the next.
class SceneFinder {
public:
    SceneFinder(FaceDetector& faces, LandmarkDetector& landmarks, BodyDetector& bodies);

    // Why the watcher will find less than it should, for the watch log; empty
    // while every detector can work.
    QString unavailable() const;

    // One analysis of the frame taken at `now`; advances `search`. The result
    // stays valid until the next call.
    const SceneFound& find(const VideoFrame& frame, double now, const SceneContext& context, SceneSearch& search);

private:
    // The face in `box` is the one the tracks last took for the user.
    static bool isYou(const QRectF& box, const SceneContext& context);

    FaceDetector& faces_;
    LandmarkDetector& landmarks_;
    BodyDetector& bodies_;
    SceneFound found_;
    std::vector<QRectF> regions_;
    std::vector<FaceObservation> observations_;
    double focal_ = 0;
};
