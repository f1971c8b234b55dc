#pragma once

#include "watcher/gestures/hands/PalmShape.h"

struct WatchHand;

// The shape of one hand from its joints alone: an open palm, a fist, a fist
// held upright. Whose hand it is and whether a sign fires is decided
// elsewhere. `aspect` is the picture's width over its height: x is scaled by
// it so that lengths are in picture heights and angles true.
class HandShapes {
public:
    // Four (or three) long fingers stretched away from the wrist or the
    // knuckles, the tips fanned out and above the hand's base.
    static PalmShape palmShape(const WatchHand& hand, double aspect);

    // At least three long fingers measured and every one of them curled back
    // toward the wrist (or, without a wrist, toward its knuckle).
    static bool isFist(const WatchHand& hand, double aspect);

    // The knuckles above the wrist: the hand points upward.
    static bool fistUpright(const WatchHand& hand, double aspect);
};
