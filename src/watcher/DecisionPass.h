#pragma once

#include "watcher/EyeShare.h"
#include "watcher/identity/PairView.h"
#include "watcher/setup/WatchSpot.h"
#include "watcher/state/WatchFace.h"
#include "watcher/tracks/WatchTracks.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Activity;
class Defaults;
class EyeShareSlot;
class Identity;
class Recognition;
class VideoFrame;
struct WatchState;

// The second half of every scene analysis, on the ".watch" queue: it turns the
// faces and heads found in a frame into tracks, the user, looks and alerts,
// counts what happened, and tells the frame side and the main queue what they
// need. Its steps run in a fixed order over the watch state, so a scripted
// scene drives them without a camera. It keeps only reused buffers.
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

    struct Services {
        EyeShareSlot& share;
        Activity& activity;
        Identity& identity;
        Recognition& recognition;
        // Where the yaw sign and the heat maps are kept across runs.
        Defaults& defaults;
        // Main queue, asynchronously: store the picture spots as "watchIgnored".
        std::function<void(const std::vector<WatchSpot>&)> storeSpots;
    };

    explicit DecisionPass(Services services);

    // One pass for the frame taken at `now`, over the measures of the state's input.
    Handoff run(WatchState& state, const VideoFrame& frame, double now);

    // The pace and the frame side's share at the end of a pass: the interval
    // from the smoothed cost of the analyses before this one, and what the
    // frame side needs to know of the user and the other faces.
    void shareWithEyes(WatchState& state, double now);

private:
    void matchTracks(WatchState& state, double now);
    void voteYawSign(WatchState& state);
    void recognise(WatchState& state, const VideoFrame& frame, double now);
    // Per pair: time step, trail and the role with everything it decides.
    void judgePairs(WatchState& state, double now);
    void gatherOthers(const WatchState& state);
    bool alertHeld(const WatchState& state, double now) const;
    void storeSpotsIfChanged(WatchState& state);
    void logPass(WatchState& state, double now, const std::optional<bool>& edge);

    Services s_;
    WatchTracks::WalkedPast walkedPast_;
    // Reused from pass to pass.
    std::vector<WatchTracks::Pair> pairs_;
    std::vector<PairView> pairViews_;
    std::vector<WatchSpot> spots_;
    std::vector<WatchFace> faces_;
    std::vector<QString> details_;
    // Of this pass.
    bool spotsChanged_ = false;
    bool caught_ = false;
    // The faces of this pass that are not the user's; reused.
    std::vector<QRectF> others_;
    // The record written into the share; reused.
    EyeShare values_;
};
