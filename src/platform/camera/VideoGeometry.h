#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

// Conversions between the coordinate systems the detectors use.
//  - video coordinates: 0...1 on both axes, origin at the bottom left of the
//    un-mirrored picture; a QRectF's (x, y) is its bottom-left corner and y grows up;
//  - picture pixels, bottom left: pixel units, origin at the bottom left (landmarks);
//  - image pixels, top left: pixel units, row 0 at the top (how frames are stored).
// A pixel in image row r covers bottom-left y in [H - 1 - r, H - r), so a point is
// read at column int(x), row H - 1 - int(y).
namespace VideoGeometry {

// Picture row (0 at the top) of a bottom-left y in pixels; truncates toward zero.
int pictureRow(double y, int height);

// Video rectangle -> top-left image pixels, and back.
QRectF toImagePixels(const QRectF& video, int width, int height);
QRectF fromImagePixels(const QRectF& image, int width, int height);
// The whole image pixels a video rectangle covers, clipped to the picture.
QRect toImageRect(const QRectF& video, int width, int height);

// A top-left image point (continuous, pixel centres at +0.5) -> bottom-left picture pixels.
QPointF imageToPicture(const QPointF& image, int height);
// A bottom-left picture point -> video coordinates.
QPointF pictureToVideo(const QPointF& picture, int width, int height);
// A top-left image point -> video coordinates.
QPointF imageToVideo(const QPointF& image, int width, int height);

// A rectangle or point given relative to a region (0...1 inside it) -> whole-frame video coordinates.
QRectF regionToFrame(const QRectF& inRegion, const QRectF& region);
QPointF regionToFrame(const QPointF& inRegion, const QRectF& region);

// The part of a rectangle inside the unit square (empty when none).
QRectF clipToUnit(const QRectF& video);

double intersectionOverUnion(const QRectF& a, const QRectF& b);

}  // namespace VideoGeometry
