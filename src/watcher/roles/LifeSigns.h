#pragma once

struct WatchMeasure;
struct WatchTrack;

// Tells a living face from a picture of one: a living face moves, turns its
// head or blinks now and then; a photo on the wall never does.
struct LifeSigns {
    // Farther than this share of the face's width (at least `minMove`) is a move.
    static constexpr double moveShare = 0.1;
    static constexpr double minMove = 0.0025;
    // Degrees of head turn that count.
    static constexpr double minTurn = 3;
    // A blink: the eyes narrow below this share of their usual openness, when
    // they are usually open at least `blinkFrom`.
    static constexpr double blinkShare = 0.55;
    static constexpr double blinkFrom = 0.18;
    // How fast the usual openness follows the eyes.
    static constexpr double opennessPace = 0.1;
    // A sign this long after the face was first seen shows it lives; earlier
    // ones may be the detector settling.
    static constexpr double lifeAfter = 1;

    // Looks at this frame's measure of the track's face; on a sign of life,
    // moves the track's anchor and still-since time to now. True on a sign.
    static bool notice(WatchTrack& track, const WatchMeasure& m, double now);
};
