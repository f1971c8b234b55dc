#pragma once

#include <QRectF>

#include <optional>

// The part of the frame a face's feature print is made from: a square a little
// smaller than the face box's longer side, lowered a little so that it holds
// the face from brows to chin rather than hair. Worked out in pixels and
// handed to the printer in video coordinates; no allocation.
struct PrintCrop {
    // Pixels below which a face is too small to print, before and after the crop
    // is clipped to the frame.
    static constexpr double minSide = 24;
    static constexpr double minClipped = 20;

    // The crop of a face box (video coordinates) in a frame of `width` x
    // `height` pixels, clipped to the frame; absent when too small.
    static std::optional<QRectF> of(const QRectF& box, int width, int height);
};
