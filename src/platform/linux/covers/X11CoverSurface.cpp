#include "platform/linux/covers/X11CoverSurface.h"

#include "platform/screens/CoverBackend.h"
#include "platform/linux/x11/X11Display.h"

#include <QBackingStore>
#include <QPainter>

#include <xcb/shape.h>
#include <xcb/xcb.h>

X11CoverSurface::X11CoverSurface(CoverBackend& backend)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      backend_(backend)
{
    setWindowTitle(QStringLiteral("Peeklid"));
    // A see-through window only helps where a compositor blends it; without
    // one the cover paints every pixel itself and an opaque window is cheaper.
    if (backend.compositing())
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // paintEvent covers every pixel; no background fill first.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 100, 100);
    winId();
    // A compositor that leaves takes the see-through windows with it: an
    // invisible cover must then come off the screen, or it blacks it out.
    connect(&backend, &CoverBackend::compositingChanged, this, &X11CoverSurface::applyVisibility);

    if (xcb_connection_t* c = X11Display::connection()) {
        const auto window = xcb_window_t(winId());
        // No input region at all: every event goes to the window beneath.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                             nullptr);
        // On every desktop, for window managers that look at it anyway.
        const uint32_t everyDesktop = 0xFFFFFFFF;
        if (const uint32_t desktop = X11Display::atom("_NET_WM_DESKTOP"))
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
    }
}

void X11CoverSurface::setFrame(const QRect& frame) { setGeometry(frame); }

void X11CoverSurface::setOpacity(double opacity)
{
    opacity_ = opacity;
    applyVisibility();
}

void X11CoverSurface::applyVisibility()
{
    const bool compositing = backend_.compositing();
    if (compositing)
        setWindowOpacity(opacity_);
    const bool mapped = orderedIn_ && (compositing || opacity_ > 0);
    if (mapped != isVisible())
        setVisible(mapped);
    // The last step of a fade comes from a timer: without this the compositor
    // may never hear of it and leave the cover a little see-through.
    X11Display::flush();
}

void X11CoverSurface::orderFront()
{
    orderedIn_ = true;
    if (xcb_connection_t* c = X11Display::connection()) {
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, xcb_window_t(winId()), XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        raise();
    }
    applyVisibility();
}

void X11CoverSurface::orderBelow(const CoverSurface& above)
{
    orderedIn_ = true;
    if (xcb_connection_t* c = X11Display::connection()) {
        const uint32_t values[] = {above.windowNumber(), XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, xcb_window_t(winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else if (auto* widget = dynamic_cast<const X11CoverSurface*>(&above)) {
        stackUnder(const_cast<X11CoverSurface*>(widget));
    }
    applyVisibility();
}

void X11CoverSurface::orderOut()
{
    orderedIn_ = false;
    applyVisibility();
}

uint32_t X11CoverSurface::windowNumber() const { return uint32_t(const_cast<X11CoverSurface*>(this)->winId()); }

void X11CoverSurface::setTint(const QColor& tint)
{
    if (tint == tint_)
        return;
    tint_ = tint;
    compose();
    update();
}

void X11CoverSurface::showFrosted(const QImage& picture)
{
    frostedShown_ = true;
    frosted_ = picture;
    compose();
    update();
}

void X11CoverSurface::hideFrosted()
{
    frostedShown_ = false;
    frosted_ = {};
    composed_ = {};
    update();
}

void X11CoverSurface::compose()
{
    if (!frostedShown_ || frosted_.isNull()) {
        composed_ = {};
        return;
    }
    // Tinting the small picture once is far cheaper than tinting every pixel of
    // the screen at each paint.
    composed_ = frosted_.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&composed_);
    painter.fillRect(composed_.rect(), tint_);
}

void X11CoverSurface::prepare()
{
    // A mapped window has its buffers already.
    QBackingStore* store = backingStore();
    if (isVisible() || !store || size().isEmpty())
        return;
    // Qt sizes and fills the window's buffer at its first paint, which the
    // first show would pay for. Doing it now, on the window that is still
    // unmapped, puts nothing on the screen: the server drops drawing on an
    // unmapped window.
    const QRect area(QPoint(), size());
    store->resize(size());
    store->beginPaint(area);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
    }
    store->endPaint();
    store->flush(area);
}

void X11CoverSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (frostedShown_ && !composed_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), composed_);
    } else {
        painter.fillRect(rect(), tint_);
    }
    ++paints_;
}
