#pragma once

#include "platform/screens/CoverSurface.h"

#include <QWidget>

class CoverBackend;

// A cover window on X11: override-redirect (the window manager leaves it
// alone, so it sits on every desktop and never takes focus), with an empty
// input shape so clicks, scrolling and typing reach the windows beneath. It
// still works, without those X11 touches, on Qt's other platforms.
//
// Without a compositor opacity does nothing, so the window is mapped only
// while its opacity is above 0; it follows a compositor arriving or leaving.
class X11CoverSurface final : public QWidget, public CoverSurface {
    Q_OBJECT
public:
    explicit X11CoverSurface(CoverBackend& backend);

    QRect frame() const override { return geometry(); }
    void setFrame(const QRect& frame) override;
    double opacity() const override { return opacity_; }
    void setOpacity(double opacity) override;
    void orderFront() override;
    void orderBelow(const CoverSurface& above) override;
    void orderOut() override;
    bool orderedIn() const override { return orderedIn_; }
    uint32_t windowNumber() const override;
    QColor tint() const override { return tint_; }
    void setTint(const QColor& tint) override;
    void showFrosted(const QImage& picture) override;
    void hideFrosted() override;
    bool frostedShown() const override { return frostedShown_; }
    void prepare() override;

    // How often the window was painted (for measuring).
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyVisibility();
    void compose();

    CoverBackend& backend_;
    double opacity_ = 0;
    bool orderedIn_ = false;
    QColor tint_ = Qt::transparent;
    bool frostedShown_ = false;
    QImage frosted_;
    // The frosted picture with the tint already laid over it, still small.
    QImage composed_;
    int paints_ = 0;
};
