/*
 * Converts points and rectangles between bottom-left and top-left origins, and between unit and
 * pixel scales. The functions keep no state and build on one another: the whole-pixel rectangle
 * starts from the fractional one, and image points reach video coordinates by way of picture
 * pixels.
 */
#include "platform/camera/VideoGeometry.h"

#include <algorithm>
#include <cmath>

namespace VideoGeometry {

int pictureRow(double y, int height) { return height - 1 - int(y); }

QRectF toImagePixels(const QRectF& video, int width, int height) {
    // Flipping y swaps which edge is the origin, so the height is subtracted too. In a 640 by 480
    // picture, (0.25, 0.5, 0.5, 0.25) becomes (160, 120, 320, 120).
    return {video.x() * width, (1.0 - video.y() - video.height()) * height, video.width() * width,
            video.height() * height};
}

QRectF fromImagePixels(const QRectF& image, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return {image.x() / width, 1.0 - (image.y() + image.height()) / height, image.width() / width,
            image.height() / height};
}

QRect toImageRect(const QRectF& video, int width, int height) {
    const QRectF p = toImagePixels(video, width, height);
    // Rounding goes outward so partly covered pixels count: x from 10.2 to 15.3 gives columns 10
    // to 15, width 6. Clamping both edges leaves a rectangle wholly outside with no area.
    const int x0 = std::clamp(int(std::floor(p.x())), 0, width);
    const int y0 = std::clamp(int(std::floor(p.y())), 0, height);
    const int x1 = std::clamp(int(std::ceil(p.x() + p.width())), 0, width);
    const int y1 = std::clamp(int(std::ceil(p.y() + p.height())), 0, height);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

QPointF imageToPicture(const QPointF& image, int height) { return {image.x(), height - image.y()}; }

QPointF pictureToVideo(const QPointF& picture, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return {picture.x() / width, picture.y() / height};
}

QPointF imageToVideo(const QPointF& image, int width, int height) {
    return pictureToVideo(imageToPicture(image, height), width, height);
}

QRectF regionToFrame(const QRectF& r, const QRectF& region) {
    // With a region at x 0.2 and width 0.5, an inner x of 0.4 lands at 0.2 + 0.4 * 0.5 = 0.4.
    return {region.x() + r.x() * region.width(), region.y() + r.y() * region.height(),
            r.width() * region.width(), r.height() * region.height()};
}

QPointF regionToFrame(const QPointF& p, const QRectF& region) {
    return {region.x() + p.x() * region.width(), region.y() + p.y() * region.height()};
}

QRectF clipToUnit(const QRectF& v) {
    const double x0 = std::max(v.x(), 0.0), y0 = std::max(v.y(), 0.0);
    const double x1 = std::min(v.x() + v.width(), 1.0), y1 = std::min(v.y() + v.height(), 1.0);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

double intersectionOverUnion(const QRectF& a, const QRectF& b) {
    // Clamped at zero per axis, since two negative gaps would multiply into a false overlap.
    const double ix = std::max(0.0, std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x()));
    const double iy = std::max(0.0, std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y()));
    const double inter = ix * iy;
    const double uni = a.width() * a.height() + b.width() * b.height() - inter;
    return uni > 0 ? inter / uni : 0.0;
}

}  // namespace VideoGeometry
