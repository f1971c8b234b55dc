#pragma once

#include <QRectF>

#include <optional>

struct WatchHeatMaps;
struct WatchTrack;

// How a person moves, how far away they are and what kind of place they are
// in, worked out for each person in each analysis from their track's trail
// and the heat maps. The looking verdict and the catch read it.
struct WatchMotion {
    // Speed and heading on the floor, from the trail.
    struct Movement {
        // Metres per second.
        double speed = 0;
        // Radians: 0 straight toward the camera, +pi/2 toward larger picture x.
        double heading = 0;
    };

    // Box widths per second across the picture (speedOf).
    double widthsPerSecond = 0;
    Movement movement;
    // Metres from the camera (the verdict's estimate).
    double distance = 0;
    // Walking past rather than standing or sitting.
    bool walking = false;
    // The heading the verdict compares the look with: only for someone
    // walking farther than 1.2 m away.
    std::optional<double> heading;
    // Standing still in a busy spot: where people often stay or pass, and
    // farther than 1.8 m away.
    bool tight = false;
    // Just appeared where people usually pass, farther than 1.2 m away.
    bool newOnWalkway = false;

    // How fast the box moves, in box widths per second: 0 with a trail
    // shorter than 0.15 s.
    static double speedOf(const WatchTrack& track);

    // Speed and heading in metres from lines fitted to the trail: none
    // (0, 0) under three entries or 0.3 s. A change of distance counts only
    // where it stands out from the scatter of the widths and both halves of
    // the trail show it, so a small face whose width jumps from reading to
    // reading does not walk.
    static Movement motion(const WatchTrack& track, double focal);

    // One person's motion in one analysis, with `box` their measurement's box
    // and `dt` the track's time step. Marks when the track last moved fast
    // and adds the time step to the heat maps at the box's centre.
    static WatchMotion follow(WatchTrack& track, const QRectF& box, double now, double dt, double focal,
                              WatchHeatMaps& heat);
};
