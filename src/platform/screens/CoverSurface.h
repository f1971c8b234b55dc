#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

// One borderless cover window as the platform shows it: above the other
// windows, never focused, transparent to input and present on every desktop.
// It draws its tint over either nothing (the compositor blurs what lies behind)
// or a frosted picture. Main thread only.
class CoverSurface {
public:
    virtual ~CoverSurface() = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect& frame) = 0;

    // 0 (invisible) to 1.
    virtual double opacity() const = 0;
    virtual void setOpacity(double opacity) = 0;

    // Raises the window above every other window.
    virtual void orderFront() = 0;
    // Puts the window directly below `above`.
    virtual void orderBelow(const CoverSurface& above) = 0;
    // Takes the window off the screen until it is ordered in again.
    virtual void orderOut() = 0;
    virtual bool orderedIn() const = 0;

    // The window server's number for the window; 0 when it has none.
    virtual uint32_t windowNumber() const = 0;

    virtual QColor tint() const = 0;
    virtual void setTint(const QColor& tint) = 0;

    // The frosted picture drawn under the tint, scaled to the window; a hidden
    // picture is released.
    virtual void showFrosted(const QImage& picture) = 0;
    virtual void hideFrosted() = 0;
    virtual bool frostedShown() const = 0;

    // Gets the window's paint buffers ready while it is invisible, so that its
    // first show costs no more than later ones. Shows nothing.
    virtual void prepare() {}
};
