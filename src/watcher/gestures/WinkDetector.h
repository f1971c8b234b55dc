#pragma once

#include "watcher/gestures/EyeReading.h"

struct FrameGestureState;
struct GestureShare;

// A wink made as a sign: the user, seated at the desk, closes one eye. Every
// frame's eye reading is compared with learned baselines of the user's own
// open eyes (outline, texture, template likeness, dark band), and a wink is
// told apart from a blink (both eyes), a turn of the head, a nod and noise:
// it needs a steady stretch of open eyes to arm, one eye steadily and clearly
// less open than the other for long enough (or a one-sided dark band for 30
// ms), and 0.6 s since the previous wink; a blink just before it must be
// followed by a clean one-sided closure.
class WinkDetector {
public:
    // True exactly on the frame a wink fires. Reads the time of the user's
    // last hand near the face from `state` and writes only the wink's part.
    // `reading` carries the head pose of the latest analysis. Writes its
    // per-frame line (and "wink (iris)") to the share's log when there is one.
    static bool checkWink(FrameGestureState& state, const EyeReading& reading, const GestureShare& share, double now);

    // The template moved a twentieth toward the new patch, then made
    // unit-length again (never divided by less than 1e-6).
    static void blend(EyeReading::EyePatch& eyeTemplate, const EyeReading::EyePatch& patch);
};
