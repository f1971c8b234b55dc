/*
 * Keeps the windows over one screen in step with the look and strength settings. cover() places
 * and raises them, dress() adds missing layers and gives each its blur or frosted picture, and
 * strip() takes both away again. The layers share one cached screen picture, which can only be
 * taken while no window is visible, so the first dress() has to come before the caller raises the
 * opacity.
 */
#include "cover/ScreenBlur.h"

#include "cover/FrostedGlass.h"
#include "settings/Prefs.h"
#include "platform/screens/CoverBackend.h"

#include <cmath>

ScreenBlur::ScreenBlur(CoverBackend& backend, const Prefs& prefs) : backend_(backend), prefs_(prefs)
{
    windows_.push_back(std::make_unique<CoverWindow>(backend_));
}

std::vector<CoverWindow*> ScreenBlur::inUse() const
{
    std::vector<CoverWindow*> result;
    for (int i = 0; i < used_ && i < int(windows_.size()); ++i)
        result.push_back(windows_[size_t(i)].get());
    return result;
}

QColor ScreenBlur::tint(Look look)
{
    switch (look) {
    case Look::dark: return QColor::fromRgbF(0, 0, 0, 0.4f);
    case Look::light: return QColor(244, 245, 248, 166);
    case Look::clear: return QColor(0, 0, 0, 15);
    case Look::solid: return LookInfo::solidColor();
    }
    return LookInfo::solidColor();
}

void ScreenBlur::cover(const QRect& frame)
{
    for (auto& window : windows_)
        if (window->surface().frame() != frame)
            window->surface().setFrame(frame);
    windows_.front()->surface().orderFront();
    stack();
}

void ScreenBlur::stack()
{
    // With windows 0, 1 and 2, window 2 goes below 0 first and then 1 goes between them, which
    // gives 0, 1, 2 from the top.
    const CoverSurface& top = windows_.front()->surface();
    // Each next layer goes directly below the top one, so walk the list backwards
    // to keep the list's order from the top down.
    for (size_t i = windows_.size(); i-- > 1;)
        windows_[i]->surface().orderBelow(top);
}

int ScreenBlur::layers() const
{
    const bool solid = prefs_.look() == Look::solid || backend_.reduceTransparency();
    return solid ? 1 : Prefs::blur(prefs_.strength()).first;
}

void ScreenBlur::grow(int count)
{
    while (int(windows_.size()) < count) {
        auto window = std::make_unique<CoverWindow>(backend_);
        // A layer added after cover() has missed its frame, so it takes the top window's.
        window->surface().setFrame(windows_.front()->surface().frame());
        window->surface().orderFront();
        windows_.push_back(std::move(window));
    }
    // The new layers were each ordered to the front, over the tinted one; this puts them back
    // below it.
    stack();
}

bool ScreenBlur::prepare(size_t step)
{
    // Two windows make steps 0, 1 and 2 valid, and step 3 ends the sequence.
    if (visible() || step > windows_.size())
        return false;
    if (step == 0) {
        backend_.prepareSnapshot(windows_.front()->surface().frame());
    } else {
        windows_[step - 1]->surface().prepare();
    }
    return true;
}

void ScreenBlur::dress()
{
    const Look look = prefs_.look();
    const bool solid = look == Look::solid || backend_.reduceTransparency();
    const int radius = Prefs::blur(prefs_.strength()).second;
    used_ = layers();
    // Comes before the loop below, which relies on a window existing for each layer in use.
    grow(used_);

    // Passed as a function so that the screen is read only if some layer fails to blur.
    const CoverWindow::Frosted frostedPicture = [this] { return frosted(); };
    // No radius switches off both the blur and the picture. layers() gave 1 in this case, so the
    // loop below makes the other windows spares.
    if (solid)
        windows_.front()->dress(std::nullopt, LookInfo::solidColor(), frostedPicture);
    else
        windows_.front()->dress(radius, tint(look), frostedPicture);

    for (size_t i = 1; i < windows_.size(); ++i) {
        CoverWindow& window = *windows_[i];
        if (int(i) < used_) {
            if (window.setRadius(radius))
                window.hideFallback();
            else
                window.showFallback(frostedPicture);
            window.setTint(CoverWindow::hairline());
        } else {
            // visible() looks at spare layers too, so one left with some opacity would block the
            // next screen picture.
            window.surface().setOpacity(0);
            window.setRadius(1);
            window.hideFallback();
            window.setTint(Qt::transparent);
        }
    }
}

void ScreenBlur::strip()
{
    for (auto& window : windows_) {
        window->setRadius(1);
        window->hideFallback();
        window->setTint(Qt::transparent);
    }
    // Otherwise the next cover would show this old picture, since frosted() takes a new one only
    // when none is held.
    picture_.reset();
    frosted_ = {};
    frostedRadius_ = 0;
}

void ScreenBlur::orderOut()
{
    for (auto& window : windows_)
        window->surface().orderOut();
}

bool ScreenBlur::visible() const
{
    for (const auto& window : windows_)
        if (window->surface().orderedIn() && window->surface().opacity() > 0)
            return true;
    return false;
}

QImage ScreenBlur::frosted()
{
    if (!picture_ && !visible())
        picture_ = backend_.snapshot(windows_.front()->surface().frame());
    // The compositor would stack its layers' blurs; the picture gets their sum.
    const auto [layers, radius] = Prefs::blur(prefs_.strength());
    // Blurs in a row add up by the squares of their radii: four layers of radius 30 act like one
    // of 30 * 2 = 60.
    const int wanted = int(std::lround(radius * std::sqrt(double(layers))));
    // Frosting is repeated only when the wanted radius changes, so the layers dressed in one pass
    // share a single result.
    if (picture_ && !picture_->isNull() && (frosted_.isNull() || frostedRadius_ != wanted)) {
        frosted_ = FrostedGlass::frost(*picture_, wanted);
        frostedRadius_ = wanted;
    }
    if (!frosted_.isNull())
        return frosted_;
    // Nothing could be read, or the cover already hides the screen: opaque.
    QImage solid(1, 1, QImage::Format_RGB32);
    solid.fill(LookInfo::solidColor());
    return solid;
}
