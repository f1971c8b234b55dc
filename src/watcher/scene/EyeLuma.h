#pragma once

#include <QPointF>

#include <optional>
#include <span>

struct LumaView;

// The few small readings of one eye taken straight from the frame's luma.
// Points and sizes are picture pixels with the origin at the bottom left; an
// eye's axis runs `along` from the eye with the smaller x toward the other,
// with `up` a quarter turn to its left. They sample sparsely and copy nothing,
// since they run for every face of every analysis and, for the user's face,
// on every frame.
class EyeLuma {
public:
    static constexpr int patchRows = 12;
    static constexpr int patchColumns = 24;
    static constexpr int patchSize = patchRows * patchColumns;

    // The eye's texture: the standard deviation of luma over its box (picture
    // axes), sampled every fortieth of its width; absent under 20 samples.
    static std::optional<double> eyeDetail(std::span<const QPointF> points, const LumaView& luma);

    // The eye's template into `out`: 12 rows of 24 samples over a window 1.4
    // eye widths long and 0.7 high, turned with the eye, made zero-mean and
    // unit-length. False, with `out` undefined, when the window leaves the
    // picture or is too flat to normalise.
    static bool eyePatch(QPointF centre, double width, QPointF along, QPointF up, const LumaView& luma,
                         std::span<float, patchSize> out);

    // The height of the eye's dark band in eye widths: 32 rows of 10 samples
    // over a window 0.5 eye widths long and 0.8 high, each row dark when at
    // least 4 of its samples fall at or below the window's Otsu threshold.
    // Absent when the window leaves the picture.
    static std::optional<double> irisShowing(QPointF centre, double width, QPointF along, QPointF up,
                                             const LumaView& luma);

    // The dark band where it shows most: irisShowing at the eye's centre and
    // 0.08 eye widths to either side along its axis, so that a landmark fit
    // off by a pixel or two along the eye does not move the window off the
    // iris. Absent when the middle window leaves the picture.
    static std::optional<double> irisBand(QPointF centre, double width, QPointF along, QPointF up,
                                          const LumaView& luma);

    // The Otsu threshold of a histogram of `total` values: the first grey that
    // best splits them into two classes; 128 for a single grey.
    static int otsuThreshold(std::span<const int, 256> histogram, int total);
};
