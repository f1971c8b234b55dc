#pragma once

#include "watcher/gestures/hands/WatchHand.h"
#include "watcher/gestures/hands/WatchHandSign.h"

#include <QRectF>

#include <optional>
#include <span>
#include <vector>

class HandDetector;
class VideoFrame;
struct FrameGestureState;
struct GestureShare;

// The per-frame hand check: where to look for the user's hands, the hand
// search there, and the sign decision on what it found. While the user sits
// at the desk the whole picture is searched; otherwise only a square around
// the user's recent face or body, which keeps the search small and leaves
// far-away hands alone. Keeps its list of hands from frame to frame.
class QuickHands {
public:
    static constexpr int maxHands = 4;

    explicit QuickHands(HandDetector& detector) : detector_(detector) {}

    // Returns the sign that fires on this frame, which the caller hands to
    // the main queue. Hands are looked for at the wrists of the share's
    // poses when it carries them.
    std::optional<WatchHandSign> check(FrameGestureState& state, const VideoFrame& frame, const GestureShare& share,
                                       double now);

    // Where to look for the hands of a user who is not seated: a square (in
    // pixels) around the recent face, 5 face heights high, or around the top
    // of the recent upper body, 1.6 body heights high; at least a quarter and
    // at most the whole picture's height, clipped to the picture. None
    // without either, or when what is left is a sliver.
    static std::optional<QRectF> handArea(const GestureShare& share, double now, double aspect);

    // The hands found in `region`, in whole-picture coordinates, into `out`
    // (emptied first). A hand whose joints cannot be read is left out.
    static void hands(std::span<const HandPose> found, const QRectF& region, std::vector<WatchHand>& out);

private:
    HandDetector& detector_;
    std::vector<WatchHand> hands_;
};
