#pragma once

#include "watcher/gestures/EyeReading.h"
#include "watcher/gestures/WatchEyeBases.h"
#include "watcher/gestures/hands/WatchHandSign.h"

#include <array>
#include <optional>
#include <vector>

// Everything the frame side (the ".eyes" queue) learns and remembers for the
// wink and the hand signs; touched on that queue only. Times are seconds of
// the watcher's monotonic clock, 0 for never. It lives as long as the
// process: a camera stop or a forgotten face resets none of it.
struct FrameGestureState {
    // One eye's closure and when it began; side 1 is the eye with the smaller
    // x in the picture (the user's right eye), side 2 the other.
    struct Closure {
        int side = 0;
        double since = 0;
    };
    struct IrisClosure {
        int side = 0;
        double start = 0;
        double last = 0;
    };

    struct Wink {
        WatchEyeBases bases;
        // The user's open-eye templates, both or none.
        std::optional<std::array<EyeReading::EyePatch, 2>> eyeTemplates;
        // The usual likeness of each eye to its template.
        std::array<double, 2> eyeLikeness{};
        // Smoothed and last difference between the two eyes' final values.
        double steadyGap = 0;
        double lastGap = 0;
        // Evidence that the first or the second eye is winking.
        std::array<double, 2> winkEvidence{};
        double lastEyeFrame = 0;
        // Consecutive frames with both eyes open, and since when.
        int openFrames = 0;
        std::optional<double> eyesOpenSince;
        // When both eyes were last seen closed.
        std::optional<double> blinkAt;
        // A one-sided closure seen clearly, and a one-sided dark band.
        std::optional<Closure> cleanWink;
        std::optional<IrisClosure> irisSince;
        // The user's usual head pitch with both eyes open, over how many frames.
        double usualPitch = 0;
        int usualPitchCount = 0;
        // A wink may fire: set by a steady stretch of open eyes.
        bool winkArmed = false;
        double lastWink = 0;
        double winkLogged = 0;
    };

    struct Signs {
        struct Seen {
            double time = 0;
            std::optional<WatchHandSign> sign;
            // Every hand that made the sign was low, at the desk.
            bool low = false;
        };
        // One entry per examined frame of the last quarter second, oldest first.
        std::vector<Seen> signHistory;
        double signLastSeen = 0;
        double lastSign = 0;
        // The sign that fired last, until no sign was seen for half a second.
        std::optional<WatchHandSign> signDone;
        double signLogged = 0;
    };

    Wink wink;
    Signs signs;
    // When one of the user's hands, or any hand at the user's face, was last
    // seen; the wink waits a second after it.
    double handNearFace = 0;
};
