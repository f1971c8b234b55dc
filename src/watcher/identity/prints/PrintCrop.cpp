#include "watcher/identity/prints/PrintCrop.h"

#include <algorithm>

std::optional<QRectF> PrintCrop::of(const QRectF& box, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const double w = width;
    const double h = height;
    const double side = 0.92 * std::max(box.width() * w, box.height() * h);
    if (!(side >= minSide))
        return std::nullopt;
    // Pixels with the origin at the bottom left, as video coordinates have it:
    // lowering the square means a smaller y.
    const double left = box.center().x() * w - side / 2;
    const double bottom = box.center().y() * h - side / 2 - 0.05 * box.height() * h;
    const double clippedLeft = std::max(left, 0.0);
    const double clippedBottom = std::max(bottom, 0.0);
    const double clippedWidth = std::min(left + side, w) - clippedLeft;
    const double clippedHeight = std::min(bottom + side, h) - clippedBottom;
    if (!(clippedWidth >= minClipped && clippedHeight >= minClipped))
        return std::nullopt;
    return QRectF(clippedLeft / w, clippedBottom / h, clippedWidth / w, clippedHeight / h);
}
