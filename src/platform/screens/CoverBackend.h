#pragma once

#include "platform/screens/CoverSurface.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

// What the cover windows need from the window system: the windows themselves,
// the compositor's blur behind a window, whether window opacity works at all,
// the desktop's reduce-transparency wish and a picture of a screen's content.
// Main thread only.
class CoverBackend : public QObject {
    Q_OBJECT
public:
    virtual ~CoverBackend() = default;

    // A new window: 100 x 100 at the origin, not ordered in, opacity 0.
    virtual std::unique_ptr<CoverSurface> makeSurface() = 0;

    // Whether the compositor offers blur behind a window right now.
    virtual bool blurAvailable() const = 0;
    // Sets the blur behind the window with that number; radius 1 turns it off.
    // False when the request failed.
    virtual bool setBlurRadius(uint32_t windowNumber, int radius) = 0;

    // Whether a compositor runs: without one, opacity cannot be animated and a
    // window at opacity 0 is taken off the screen.
    virtual bool compositing() const = 0;

    // The desktop asks for high contrast or less transparency.
    virtual bool reduceTransparency() const = 0;

    // What the screen area shows now (global coordinates), or a null image when
    // it cannot be read. The picture is only for the caller to frost, and is
    // never kept beyond the blur it serves.
    virtual QImage snapshot(const QRect& frame) = 0;
    // Readies the buffers a snapshot of the area needs, without reading the screen.
    virtual void prepareSnapshot(const QRect& /*frame*/) {}

signals:
    // The reduce-transparency wish changed; on the main thread.
    void reduceTransparencyChanged();
    // A compositor arrived or left; on the main thread. compositing() tells which.
    void compositingChanged();
};
