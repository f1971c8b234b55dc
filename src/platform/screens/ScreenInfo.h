#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// One connected screen as the rest of the system sees it. Frames are in Qt's
// global desktop coordinates: logical pixels, origin at the top left, y down.
struct ScreenInfo {
    // The screen's identity everywhere in the system; a screen without one is
    // skipped by every caller.
    std::optional<uint32_t> displayID;
    QString name;
    QRectF frame;
    // The frame in the display server's pixels. On a scaled display Qt keeps a
    // screen's top left in pixels but shrinks its size, so frames of screens
    // that touch leave gaps; these touch. Empty when unknown: frame serves.
    QRectF pixels;
    // The frame less panels and docks.
    QRectF available;
    // Physical size in millimetres as the display reports it, 0 x 0 when it
    // does not say. Never made up from the dots per inch: the screen map has
    // its own rule for displays without a size.
    QSizeF physicalSizeMm;
    double devicePixelRatio = 1.0;
    // A laptop's own panel (the screen that carries a built-in camera).
    bool builtIn = false;
};
