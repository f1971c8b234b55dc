/*
 * Models a window stack as a list of pointers, frontmost first, which the surfaces edit
 * themselves; being in that list is what counts as ordered in. The caller owns what makeSurface()
 * returns and the backend keeps raw pointers, dropped when a surface is destroyed. The backend
 * must therefore outlive its surfaces.
 */
#include "platform/fake/screens/FakeCoverBackend.h"

#include <algorithm>

FakeCoverSurface::~FakeCoverSurface() { backend_.forget(this); }

void FakeCoverSurface::orderFront()
{
    backend_.unlink(this);
    backend_.zOrder_.insert(backend_.zOrder_.begin(), this);
}

void FakeCoverSurface::orderBelow(const CoverSurface& above)
{
    // Unlinking comes before the search because erasing shifts the vector and would invalidate the
    // found position. It also keeps a surface from being listed twice.
    backend_.unlink(this);
    auto& z = backend_.zOrder_;
    auto it = std::find(z.begin(), z.end(), &above);
    // With A, B, C front to back, placing C below A gives A, C, B. If `above` is not ordered in,
    // the surface goes to the very back.
    z.insert(it == z.end() ? z.end() : it + 1, this);
}

void FakeCoverSurface::orderOut() { backend_.unlink(this); }

bool FakeCoverSurface::orderedIn() const
{
    const auto& z = backend_.zOrder_;
    return std::find(z.begin(), z.end(), this) != z.end();
}

std::unique_ptr<CoverSurface> FakeCoverBackend::makeSurface()
{
    // The counter moves on even when numbers are off, so the keys of live_ stay unique and in
    // creation order.
    const uint32_t order = nextNumber_++;
    auto surface = std::make_unique<FakeCoverSurface>(*this, noWindowNumbers_ ? 0 : order);
    live_[order] = surface.get();
    return surface;
}

bool FakeCoverBackend::setBlurRadius(uint32_t windowNumber, int radius)
{
    ++blurCalls_;
    auto it = live_.find(windowNumber);
    // With numbers off the first surface has key 1 but number 0, so finding the key is not enough:
    // the number must match too. Refused calls have already been counted.
    if (!blurAvailable_ || blurFails_ || windowNumber == 0 || it == live_.end() || it->second->number_ != windowNumber)
        return false;
    it->second->radius_ = radius;
    return true;
}

void FakeCoverBackend::setReduceTransparency(bool on)
{
    // Stored before the signal, so a directly connected handler reads the new value.
    reduceTransparency_ = on;
    emit reduceTransparencyChanged();
}

void FakeCoverBackend::setCompositing(bool on)
{
    compositing_ = on;
    emit compositingChanged();
}

// A scripted picture is returned as it is, whatever the frame's size. Otherwise the image has a
// tenth of the frame's size, at least one pixel each way so it is not null: 1920 x 1080 gives 192
// x 108.
QImage FakeCoverBackend::snapshot(const QRect& frame)
{
    ++snapshots_;
    if (snapshotFails_)
        return {};
    if (!snapshotPicture_.isNull())
        return snapshotPicture_;
    // A small page of stripes stands in for the screen's content.
    QImage image(std::max(1, frame.width() / 10), std::max(1, frame.height() / 10), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    return image;
}

std::vector<FakeCoverSurface*> FakeCoverBackend::surfaces() const
{
    std::vector<FakeCoverSurface*> result;
    for (const auto& [order, surface] : live_)
        result.push_back(surface);
    return result;
}

std::vector<FakeCoverSurface*> FakeCoverBackend::surfacesAt(const QRect& frame) const
{
    std::vector<FakeCoverSurface*> result;
    for (auto* surface : surfaces())
        if (surface->frame() == frame)
            result.push_back(surface);
    return result;
}

void FakeCoverBackend::unlink(const FakeCoverSurface* surface)
{
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), surface), zOrder_.end());
}

void FakeCoverBackend::forget(const FakeCoverSurface* surface)
{
    unlink(surface);
    // Searched by pointer, since a surface without a window number cannot lead back to its key.
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->second == surface) {
            live_.erase(it);
            break;
        }
}
