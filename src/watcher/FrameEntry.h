#pragma once

#include "platform/camera/VideoFrame.h"
#include "watcher/EyeShare.h"

#include <QRectF>

#include <atomic>
#include <functional>

class EyeShareSlot;
class PreviewFrames;
class Queue;

// Where every camera frame arrives, on the ".eyes" queue. The cheap per-frame
// gesture checks run here; now and then a frame goes on to the ".watch" queue
// for a scene analysis: one at a time, and never sooner than the interval
// that the analysis's own cost sets. Frames in between are dropped.
class FrameEntry {
public:
    // A wink is looked for on the user's face only when the last analysis saw
    // it this recently; hand signs only while the user was seen this recently.
    static constexpr double winkFaceAge = 0.3;
    static constexpr double handFaceAge = 30;

    struct Hooks {
        // ".eyes": the wink check on the user's face box. Comes with the wink detector.
        std::function<void(const VideoFrame&, const QRectF& youBox, const EyeShare&, double now)> quickEyes;
        // ".eyes": the palm and fist check. Comes with the hand detector.
        std::function<void(const VideoFrame&, const EyeShare&, double now)> quickHands;
        // ".watch": the first frame after a camera start, for its lens.
        std::function<void(const VideoFrame&)> readLens;
        // ".watch": one scene analysis of the frame taken at `now`.
        std::function<void(const VideoFrame&, double now)> analyse;
    };

    FrameEntry(Queue& eyes, Queue& watch, const EyeShareSlot& share, Hooks hooks);

    FrameEntry(const FrameEntry&) = delete;
    FrameEntry& operator=(const FrameEntry&) = delete;

    // Any thread (the capture's): hands the frame to the ".eyes" queue, unless
    // one handed before still waits there (a late frame is dropped).
    void deliver(const FramePtr& frame, double now);

    // ".eyes" queue: one frame, arrived at `now` (the monotonic clock).
    void frame(const FramePtr& frame, double now);
    // ".eyes" queue: a camera started, so the next frame reads its lens.
    void cameraStarted();
    // ".eyes" queue: the camera stopped. Lets go of what the last frame's copy
    // of the share holds, so a watch log switched off meanwhile closes now
    // rather than at the next camera's first frame.
    void cameraStopped();
    // Before the first frame: where the camera-test window's picture comes from.
    void showTo(PreviewFrames& preview) { preview_ = &preview; }

    // ".eyes" queue, for tests and the log.
    bool sceneBusy() const { return sceneBusy_; }
    double lastScene() const { return lastScene_; }

private:
    Queue& eyes_;
    Queue& watch_;
    const EyeShareSlot& share_;
    Hooks hooks_;
    PreviewFrames* preview_ = nullptr;
    // A delivered frame waits for the ".eyes" queue.
    std::atomic<bool> waiting_ = false;

    // The ".eyes" queue's own, so they need no lock.
    // An analysis is queued or running.
    bool sceneBusy_ = false;
    // When the last analysis was started.
    double lastScene_ = 0;
    // The lens of the current camera was asked for.
    bool exifChecked_ = false;
    // This frame's copy of the share; kept so its buffers are reused.
    EyeShare copy_;
};
