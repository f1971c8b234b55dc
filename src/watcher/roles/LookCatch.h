#pragma once

class QRectF;
struct WatchTrack;

// How a person's looking evidence builds up and when a look is caught. The
// evidence grows at the clock's rate while the look lands on a screen, fades
// at half that rate while it does not, and is capped so that a long stare
// does not keep the alert going long after the person looked away.
struct LookCatch {
    // The evidence of one more pass; true when this is the look's first frame
    // (or no look at all), which some faces must not be caught in.
    static bool addEvidence(WatchTrack& track, bool looking, double dt, double dwell);

    // The most evidence a track may hold: four dwell times, at least 0.6 s.
    static double cap(double dwell);

    // The evidence a catch needs: more for someone standing in a busy spot or
    // walking past, whose head swings across the screens on its own.
    static double needed(double dwell, bool tight, bool walking);

    // A box at the picture's edge or a tiny one, whose measure of one frame
    // is not trusted.
    static bool doubtfulBox(const QRectF& box);

    // Whether a look may be caught in this pass: it lands on a screen, the
    // person is not just appearing on a walkway, and a doubtful box or a face
    // that needs its nose (`needsNose`) but has none is not in its first frame.
    static bool gateOpen(bool looking, bool newOnWalkway, const QRectF& box, bool needsNose, bool hasTurn,
                         bool firstFrame);
};
