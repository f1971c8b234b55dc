#pragma once

#include "watcher/EyeShare.h"
#include "watcher/state/WatchFace.h"

#include <optional>
#include <vector>

class EyeShareSlot;
class VideoFrame;
struct WatchState;

// The second half of every scene analysis, on the ".watch" queue: its steps in
// their fixed order, as functions over the watch state, so they can be driven
// without a camera. The steps that turn faces into tracks, the user, looks and
// alerts come with those features; until then a pass keeps the focal length,
// the pace and the frame side's share up to date.
class DecisionPass {
public:
    // A look at least this recent of the user's face reaches the wink check.
    static constexpr double youBoxAge = 0.3;
    // Yaws swinging over more than this many degrees mean the head is turning.
    static constexpr double turningSpan = 18;
    // Analyses start at least this many seconds apart, and 10 % idle is left.
    static constexpr double minInterval = 0.025;
    static constexpr double intervalOverCost = 1.1;

    // What one pass hands to the main queue.
    struct Handoff {
        // Only while the camera-test window is open: what each face is.
        std::optional<std::vector<WatchFace>> faces;
        // A look alert began (true) or ended (false) in this pass.
        std::optional<bool> alertEdge;

        bool empty() const { return !faces && !alertEdge; }
    };

    explicit DecisionPass(EyeShareSlot& share) : share_(share) {}

    // One pass for the frame taken at `now`.
    Handoff run(WatchState& state, const VideoFrame& frame, double now);

    // The pace and the frame side's share at the end of a pass: the interval
    // from the smoothed cost of the analyses before this one, and what the
    // frame side needs to know of the user and the other faces.
    void shareWithEyes(WatchState& state, double now);

private:
    EyeShareSlot& share_;
    // The faces of this pass that are not the user's; reused.
    std::vector<QRectF> others_;
    // The record written into the share; reused.
    EyeShare values_;
};
