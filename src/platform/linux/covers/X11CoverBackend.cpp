/*
 * Ties the X11 pieces together for covers: blur and compositing questions go to WindowServerBlur,
 * the contrast wish to DesktopContrast, and their change signals are passed on as the backend's
 * own. Snapshots are taken through grab_ in native pixels, with Qt's screen grab as the fallback.
 */
#include "platform/linux/covers/X11CoverBackend.h"

#include "platform/linux/covers/DesktopContrast.h"
#include "platform/linux/covers/WindowServerBlur.h"
#include "platform/linux/covers/X11CoverSurface.h"
#include "platform/linux/x11/X11Display.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>

std::unique_ptr<CoverSurface> X11CoverBackend::makeSurface() { return std::make_unique<X11CoverSurface>(*this); }

bool X11CoverBackend::blurAvailable() const { return WindowServerBlur::available(); }

bool X11CoverBackend::setBlurRadius(uint32_t windowNumber, int radius)
{
    return WindowServerBlur::set(radius, windowNumber);
}

bool X11CoverBackend::compositing() const { return WindowServerBlur::compositing(); }

bool X11CoverBackend::reduceTransparency() const { return DesktopContrast::shared().high(); }

X11CoverBackend::X11CoverBackend()
{
    connect(&DesktopContrast::shared(), &DesktopContrast::changed, this, &X11CoverBackend::reduceTransparencyChanged);
    connect(&compositor_, &X11CompositorWatch::changed, this, &X11CoverBackend::compositingChanged);
}

namespace {

// Qt's global coordinates are the root window's pixels divided by the scale
// factor.
QRect nativeArea(const QRect& frame, const QScreen& screen)
{
    const qreal ratio = screen.devicePixelRatio();
    return QRect(QPoint(int(std::lround(frame.x() * ratio)), int(std::lround(frame.y() * ratio))),
                 QSize(int(std::lround(frame.width() * ratio)), int(std::lround(frame.height() * ratio))));
}

}

void X11CoverBackend::prepareSnapshot(const QRect& frame)
{
    // The screen under the frame's centre sets the scale; with the centre off every screen nothing
    // is prepared.
    if (QScreen* screen = QGuiApplication::screenAt(frame.center()); screen && X11Display::connection())
        grab_.prepare(nativeArea(frame, *screen));
}

QImage X11CoverBackend::snapshot(const QRect& frame)
{
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        return {};
    if (X11Display::connection()) {
        // Uses the same conversion as prepareSnapshot(), so both name the same area.
        QImage picture = grab_.grab(nativeArea(frame, *screen));
        if (!picture.isNull())
            return picture;
    }
    // grabWindow() counts from the screen's corner: on a screen starting at x 1920, a frame at
    // 2000 is grabbed at 80.
    const QRect local = frame.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}
