/*
 * Switches one cover layer between a compositor blur, addressed by window number, and a picture
 * drawn by the surface. dress() tries the blur first and lets its result decide whether the
 * picture is shown.
 */
#include "cover/CoverWindow.h"

#include "platform/screens/CoverBackend.h"

QColor CoverWindow::hairline() { return QColor::fromRgbF(0, 0, 0, 0.01f); }

CoverWindow::CoverWindow(CoverBackend& backend) : backend_(backend), surface_(backend.makeSurface())
{
    surface_->setOpacity(0);
    surface_->setTint(Qt::transparent);
    setRadius(1);
}

void CoverWindow::dress(std::optional<int> radius, const QColor& tint, const Frosted& frosted)
{
    if (!radius) {
        setRadius(1);
        hideFallback();
    } else if (setRadius(*radius < 2 ? 1 : *radius)) {
        hideFallback();
    } else {
        showFallback(frosted);
    }
    surface_->setTint(tint);
}

bool CoverWindow::setRadius(int radius)
{
    const uint32_t number = surface_->windowNumber();
    if (!backend_.blurAvailable() || number == 0)
        return false;
    return backend_.setBlurRadius(number, radius < 2 ? 1 : radius);
}

void CoverWindow::showFallback(const Frosted& frosted)
{
    // Stays true after hideFallback(), since it records a past need. Without a supplier a null
    // image is passed on, as calling an empty std::function would throw.
    hasFallback_ = true;
    surface_->showFrosted(frosted ? frosted() : QImage());
}

void CoverWindow::hideFallback()
{
    if (surface_->frostedShown())
        surface_->hideFrosted();
}
