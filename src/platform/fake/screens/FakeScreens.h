#pragma once

#include "platform/screens/Screens.h"

// Scripted screens and pointer for tests.
class FakeScreens final : public Screens {
public:
    FakeScreens() = default;
    explicit FakeScreens(std::vector<ScreenInfo> screens) : screens_(std::move(screens)) {}

    // A screen with a display ID at a frame; available = frame less a 30-point top panel.
    static ScreenInfo make(uint32_t displayID, QRectF frame, QString name = {});
    // The same with the size the display reports (0 x 0 when it says none) and
    // whether it is a laptop's own panel.
    static ScreenInfo make(uint32_t displayID, QRectF frame, QSizeF physicalSizeMm, bool builtIn = false);

    std::vector<ScreenInfo> list() const override { return screens_; }
    QPointF pointer() const override { return pointer_; }

    // Replaces the screens and runs the change handlers, as a real change would.
    void setScreens(std::vector<ScreenInfo> screens);
    void setPointer(QPointF point) { pointer_ = point; }

private:
    std::vector<ScreenInfo> screens_;
    QPointF pointer_;
};
