#include "watcher/setup/ScreenMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Frames stay within this many points of each other when screens touch.
constexpr double kSlack = 2;
// The gap left between neighbouring screens' faces: their bezels.
constexpr double kBezel = 0.02;
// Metres per point of a screen that reports no believable size.
constexpr double kFallbackMetresPerPoint = 0.00025;
// The band the queries fall back to without screens, either side of the camera.
constexpr double kEmptyHalfWidth = 0.3;

struct Item {
    uint32_t id = 0;
    QString name;
    bool builtIn = false;
    // In the server's pixels where known, else in the global coordinates
    // (points); flipped so that y grows up.
    ScreenMap::Rect frame;
    // Metres.
    double width = 0;
    double height = 0;

    // Metres per point.
    double scale() const { return width / std::max(frame.width, 1.0); }
};

ScreenMap::Rect flippedFrame(const QRectF& frame)
{
    // Qt's y grows down; the map's grows up.
    return {frame.x(), -(frame.y() + frame.height()), frame.width(), frame.height()};
}

// The physical size in metres from the size the display reports, believed only
// when its proportions agree with the frame's (either way round, for a display
// turned on its side).
struct Metres {
    double width = 0;
    double height = 0;
};

Metres physicalSize(const QSizeF& mm, const ScreenMap::Rect& frame)
{
    const double aspect = frame.height < 1 ? frame.width : frame.width / frame.height;
    const double w = mm.width();
    const double h = mm.height();
    const auto plausible = [aspect](double along, double across) {
        return along >= 150 && along <= 3000 && across >= 80 && std::abs(along / across / aspect - 1) < 0.2;
    };
    if (plausible(w, h))
        return {w / 1000, h / 1000};
    if (plausible(h, w))
        return {h / 1000, w / 1000};
    return {frame.width * kFallbackMetresPerPoint, frame.height * kFallbackMetresPerPoint};
}

std::vector<Item> itemsOf(const std::vector<ScreenInfo>& screens)
{
    std::vector<Item> items;
    items.reserve(screens.size());
    for (const ScreenInfo& screen : screens) {
        if (!screen.displayID)
            continue;
        Item item;
        item.id = *screen.displayID;
        item.name = screen.builtIn ? QStringLiteral("built-in screen") : screen.name;
        item.builtIn = screen.builtIn;
        // Placed by the server's pixels, in which screens that touch touch;
        // sized by Qt's points, as a screen without a physical size is.
        item.frame = flippedFrame(screen.pixels.isEmpty() ? screen.frame : screen.pixels);
        const Metres size = physicalSize(screen.physicalSizeMm, flippedFrame(screen.frame));
        item.width = size.width;
        item.height = size.height;
        items.push_back(std::move(item));
    }
    return items;
}

size_t cameraItem(const std::vector<Item>& items, std::optional<uint32_t> cameraOn)
{
    if (cameraOn)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == *cameraOn)
                return i;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].builtIn)
            return i;
    return 0;
}

// P's rectangle beside R (placed at `placedR`) when their frames touch.
std::optional<ScreenMap::Rect> besides(const Item& p, const Item& r, const ScreenMap::Rect& placedR)
{
    const ScreenMap::Rect& pf = p.frame;
    const ScreenMap::Rect& rf = r.frame;
    const bool overlapsVertically = pf.minY() < rf.maxY() + kSlack && pf.maxY() > rf.minY() - kSlack;
    const bool overlapsHorizontally = pf.minX() < rf.maxX() + kSlack && pf.maxX() > rf.minX() - kSlack;
    const double s = r.scale();
    const double top = placedR.maxY() + (pf.maxY() - rf.maxY()) * s;
    const double middle = placedR.midX() + (pf.midX() - rf.midX()) * s;

    if (std::abs(pf.minX() - rf.maxX()) <= kSlack && overlapsVertically)
        return ScreenMap::Rect{placedR.maxX() + kBezel, top - p.height, p.width, p.height};
    if (std::abs(pf.maxX() - rf.minX()) <= kSlack && overlapsVertically)
        return ScreenMap::Rect{placedR.minX() - kBezel - p.width, top - p.height, p.width, p.height};
    if (std::abs(pf.minY() - rf.maxY()) <= kSlack && overlapsHorizontally)
        return ScreenMap::Rect{middle - p.width / 2, placedR.maxY() + kBezel, p.width, p.height};
    if (std::abs(pf.maxY() - rf.minY()) <= kSlack && overlapsHorizontally)
        return ScreenMap::Rect{middle - p.width / 2, placedR.minY() - kBezel - p.height, p.width, p.height};
    return std::nullopt;
}

// A screen that touches no placed screen keeps its offset to the camera screen.
ScreenMap::Rect fromCameraScreen(const Item& p, const Item& c, const ScreenMap::Rect& placedC)
{
    const double s = c.scale();
    return {placedC.midX() + (p.frame.midX() - c.frame.midX()) * s - p.width / 2,
            placedC.maxY() + (p.frame.maxY() - c.frame.maxY()) * s - p.height, p.width, p.height};
}

} // namespace

ScreenMap ScreenMap::current(const std::vector<ScreenInfo>& screens, std::optional<uint32_t> cameraOn)
{
    const std::vector<Item> items = itemsOf(screens);
    ScreenMap map;
    if (items.empty())
        return map;

    std::vector<std::optional<Rect>> placed(items.size());
    const size_t camera = cameraItem(items, cameraOn);
    const Item& c = items[camera];
    placed[camera] = Rect{-c.width / 2, -c.height, c.width, c.height};

    std::vector<size_t> pending;
    for (size_t i = 0; i < items.size(); ++i)
        if (i != camera)
            pending.push_back(i);

    while (!pending.empty()) {
        std::vector<size_t> left;
        for (size_t p : pending) {
            for (size_t r = 0; r < items.size() && !placed[p]; ++r)
                if (placed[r])
                    placed[p] = besides(items[p], items[r], *placed[r]);
            if (!placed[p])
                left.push_back(p);
        }
        if (left.size() == pending.size()) {
            for (size_t p : left)
                placed[p] = fromCameraScreen(items[p], c, *placed[camera]);
            break;
        }
        pending = std::move(left);
    }

    map.screens.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        map.screens.push_back({items[i].id, items[i].name, *placed[i], i == camera});
    return map;
}

std::optional<uint32_t> ScreenMap::cameraScreen(bool cameraIsBuiltIn, uint32_t chosenScreen,
                                                const std::vector<ScreenInfo>& screens)
{
    if (cameraIsBuiltIn)
        return std::nullopt;
    if (chosenScreen != 0)
        for (const ScreenInfo& screen : screens)
            if (screen.displayID == chosenScreen)
                return chosenScreen;
    if (screens.empty())
        return std::nullopt;
    return screens.front().displayID;
}

double ScreenMap::left() const
{
    if (screens.empty())
        return -kEmptyHalfWidth;
    double result = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens)
        result = std::min(result, screen.rect.minX());
    return result;
}

double ScreenMap::right() const
{
    if (screens.empty())
        return kEmptyHalfWidth;
    double result = -std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens)
        result = std::max(result, screen.rect.maxX());
    return result;
}

double ScreenMap::top() const
{
    if (screens.empty())
        return 0;
    double result = -std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens)
        result = std::max(result, screen.rect.maxY());
    return result;
}

double ScreenMap::bottom() const
{
    if (screens.empty())
        return -kEmptyHalfWidth;
    double result = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens)
        result = std::min(result, screen.rect.minY());
    return result;
}

double ScreenMap::gap(double x) const
{
    // A point nowhere (NaN) is beside every screen, not on one.
    if (std::isnan(x))
        return std::numeric_limits<double>::infinity();
    if (screens.empty())
        return std::max(0.0, std::abs(x) - kEmptyHalfWidth);
    double result = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens) {
        const Rect& r = screen.rect;
        const double d = x < r.minX() ? r.minX() - x : x > r.maxX() ? x - r.maxX() : 0;
        result = std::min(result, d);
    }
    return result;
}

const ScreenMap::Screen* ScreenMap::nearest(double x) const
{
    if (screens.empty())
        return nullptr;
    // The first screen stands when no distance compares (x is NaN).
    const Screen* found = &screens.front();
    double best = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens) {
        const double d = std::abs(screen.rect.midX() - x) - screen.rect.width / 2;
        if (d < best) {
            best = d;
            found = &screen;
        }
    }
    return found;
}

QString ScreenMap::name(double x) const
{
    const Screen* screen = nearest(x);
    return screen ? screen->name : QStringLiteral("screen");
}

double ScreenMap::onNearest(double x) const
{
    const Screen* screen = nearest(x);
    return screen ? std::clamp(x, screen->rect.minX(), screen->rect.maxX()) : x;
}
