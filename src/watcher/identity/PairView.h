#pragma once

#include <QRectF>

#include <cstddef>
#include <optional>

// One pair of the analysis (a measurement and the index of its track) as the
// recognition of the user reads it. The watcher makes one per pair from its
// measurement, in pair order.
struct PairView {
    // Index of the pair's track in the watcher's tracks.
    size_t track = 0;
    // The measurement's box, video coordinates.
    QRectF box;
    // A head found by body pose, not a face.
    bool bodyOnly = false;
    std::optional<double> yaw;
    std::optional<double> pitch;
    double roll = 0;
    // The measurement's goodView(false) and goodView(true): a well-framed face
    // turned at most 35 degrees, or at most 50.
    bool goodView = false;
    bool looseView = false;

    bool isFace() const { return !bodyOnly; }

    template <class Measure>
    static PairView of(const Measure& m, size_t track)
    {
        return {track, m.box, m.bodyOnly, m.yaw, m.pitch, m.roll, m.goodView(false), m.goodView(true)};
    }
};
