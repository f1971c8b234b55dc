#pragma once

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>

class Defaults;

// The usual size and place of the user's face at the desk, in video
// coordinates, learned while the user sits there and kept in the user defaults
// under "watchSeat" as [width, centre x, centre y, samples]. A face about that
// large is taken to sit at the desk.
struct DeskSeat {
    // Samples before the learned width is trusted.
    static constexpr int64_t settled = 30;
    // History weighs at most this many samples, so the seat follows slow changes.
    static constexpr int64_t maxWeight = 300;
    // The seat is written every this many samples.
    static constexpr int64_t saveEvery = 150;

    double width = 0;
    QPointF centre{0.5, 0.5};
    int64_t samples = 0;

    // The face width from which a face counts as seated at the desk: 0.08
    // until the seat is settled, then 0.6 of its width.
    double radius() const { return samples < settled ? 0.08 : 0.6 * width; }
    // Whether the user's face of this width sits at the desk: every face
    // until the seat is settled.
    bool seats(double faceWidth) const { return samples < settled || faceWidth >= 0.6 * width; }

    // Averages one more face of the seated user into the seat. True when the
    // seat is due to be written.
    bool learn(const QRectF& box);

    // The stored seat: exactly 4 finite numbers, a width of at most the
    // picture's and a whole, non-negative sample count within reach of a
    // double; anything else is none.
    static std::optional<DeskSeat> load(const Defaults& defaults);
    void save(Defaults& defaults) const;
    static void remove(Defaults& defaults);

    bool operator==(const DeskSeat&) const = default;
};
