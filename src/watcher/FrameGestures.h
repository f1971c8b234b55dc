#pragma once

#include "platform/vision/FaceObservation.h"
#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/hands/QuickHands.h"
#include "watcher/gestures/hands/WatchHandSign.h"

#include <QRectF>

#include <optional>
#include <vector>

class GestureLog;
class HandDetector;
class LandmarkDetector;
class VideoFrame;
struct EyeShare;
struct GestureShare;
struct WatchMeasure;

// The gesture checks of every frame, on the ".eyes" queue: the wink on the
// user's face box (landmarks of that one box, the eye reading, the wink
// detector) and the palm and fist (the hand search and the sign decision).
// Holds what they learn from frame to frame. It only finds gestures; the
// watcher hands them to the main queue, which acts on them.
class FrameGestures {
public:
    // Poses older than this are not where the hands are any more; the hand
    // search then finds the people itself.
    static constexpr double poseAge = 1;

    FrameGestures(LandmarkDetector& landmarks, HandDetector& hands);

    // What the wink detector reads of a face's measure: its eyes, with the
    // measure's head pose.
    static EyeReading eyeReading(const WatchMeasure& m);

    FrameGestures(const FrameGestures&) = delete;
    FrameGestures& operator=(const FrameGestures&) = delete;

    // True exactly on the frame a wink fires; then "WINK" goes to the share's log.
    bool quickEyes(const VideoFrame& frame, const QRectF& youBox, const EyeShare& share, double now);
    // The palm or fist that fires on this frame, if any.
    std::optional<WatchHandSign> quickHands(const VideoFrame& frame, const EyeShare& share, double now);

    // What the gesture checks use of the share, for this frame at `now`. The
    // result points into `share` and `log`.
    static GestureShare gestureShare(const EyeShare& share, double now, GestureLog* log);

    const FrameGestureState& state() const { return state_; }

private:
    LandmarkDetector& landmarks_;
    QuickHands hands_;
    FrameGestureState state_;
    // The one face the landmarks are asked for; reused.
    std::vector<FaceObservation> face_;
};
