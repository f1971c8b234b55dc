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
    // The frame less panels and docks.
    QRectF available;
    // Physical size in millimetres; empty when the screen does not say.
    QSizeF physicalSizeMm;
    double devicePixelRatio = 1.0;
    // A laptop's own panel.
    bool builtIn = false;
};
