#pragma once

#include "platform/screens/CoverBackend.h"
#include "platform/linux/covers/X11CompositorWatch.h"
#include "platform/linux/covers/X11ScreenGrab.h"

#include <vector>

// Cover windows on the desktop: X11 windows, the compositor's blur behind them
// and shared-memory screen pictures; plain Qt windows and Qt's screen grab on
// other platforms.
class X11CoverBackend final : public CoverBackend {
public:
    X11CoverBackend();

    std::unique_ptr<CoverSurface> makeSurface() override;
    bool blurAvailable() const override;
    bool setBlurRadius(uint32_t windowNumber, int radius) override;
    bool compositing() const override;
    bool reduceTransparency() const override;
    QImage snapshot(const QRect& frame) override;
    void prepareSnapshot(const QRect& frame) override;

private:
    X11ScreenGrab grab_;
    X11CompositorWatch compositor_;
};
