#pragma once

#include "platform/screens/CoverSurface.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class CoverBackend;

// One layer of a screen's cover: a window that blurs what lies behind it
// through the compositor, or shows the frosted picture where it cannot, under
// its tint. It never takes focus and lets all input through.
class CoverWindow {
public:
    // Hands out the frosted picture when a window first needs it.
    using Frosted = std::function<QImage()>;

    // The tint of the extra layers below the top one.
    static QColor hairline();

    // Starts invisible (opacity 0) with the blur off.
    explicit CoverWindow(CoverBackend& backend);

    // Blurs with `radius` (none: blur off), falling back to the frosted picture
    // when the compositor cannot blur, then tints.
    void dress(std::optional<int> radius, const QColor& tint, const Frosted& frosted);
    // Sets the compositor blur; false when it is missing, failed, or the window
    // has no number. Radii below 2 turn it off.
    bool setRadius(int radius);
    void showFallback(const Frosted& frosted);
    void hideFallback();
    // Whether the frosted fallback was ever needed by this window.
    bool hasFallback() const { return hasFallback_; }
    void setTint(const QColor& tint) { surface_->setTint(tint); }

    CoverSurface& surface() { return *surface_; }
    const CoverSurface& surface() const { return *surface_; }

private:
    CoverBackend& backend_;
    std::unique_ptr<CoverSurface> surface_;
    bool hasFallback_ = false;
};
