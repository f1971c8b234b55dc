#pragma once

#include "watcher/gestures/hands/HandSize.h"
#include "watcher/gestures/hands/WatchHandSign.h"

#include <optional>
#include <span>

struct FrameGestureState;
struct GestureShare;
struct WatchHand;

// Whether the user is showing an open palm or a fist, from the hands of one
// frame. Other people's hands, a hand resting at the desk, a hand at the
// picture's edge and single noisy frames do not count: each hand is judged by
// shape, by where it is (near the user's face or body), by size against the
// user's face and the other faces; a fist must be raised; and a short history
// of frames debounces the sign, which then fires once until no sign was seen
// for half a second. It also notes when a hand was near the user's face,
// which keeps the wink quiet.
class HandSigns {
public:
    // Once per examined frame, also without hands. Returns the sign that
    // fires on this frame, if any. Writes its hand lines and "PALM: blur" or
    // "FIST: show" to the share's log when there is one.
    static std::optional<WatchHandSign> checkHands(FrameGestureState& state, std::span<const WatchHand> hands,
                                                   const GestureShare& share, double aspect, double now);

    // Is the hand the size of the user's hand, and nearer the user than
    // anyone else? `length` is the palm's length, used when `palm` holds.
    static HandSize handSize(const WatchHand& hand, bool palm, const GestureShare& share, double length,
                             double aspect, double now);

    // A sure joint lies at the user's (recent) face, or close around it.
    static bool nearYourFace(const WatchHand& hand, const GestureShare& share, double now);
};
