/*
 * Keeps two maps of where people stay and where they pass, and answers whether a place is one
 * where someone usually sits. Points become cells, and a question about a place sums the cells
 * around it, so a person on a cell border still counts. `fade` lets old seconds decay and decides
 * when to hand the maps on for saving; `load` brings them back at zero `lastFade`.
 */
#include "watcher/tracks/WatchHeatMaps.h"

#include "platform/files/Defaults.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

const QString kPresenceKey = QStringLiteral("watchPresence");
const QString kTrafficKey = QStringLiteral("watchTraffic");

// Seconds of presence around a place at which someone usually sits there.
constexpr double kSitsThere = 60;
// Seconds in which each map fades to 1/e of itself.
constexpr double kPresenceFade = 600;
constexpr double kTrafficFade = 1800;

int truncatedWithin(double value, int count)
{
    // NaN would make the conversion undefined; it lands in the first cell.
    if (!(value >= 0))
        return 0;
    // The limit is applied before the conversion, since a double too large for an int is undefined
    // too: x = 1 gives 24 and lands in column 23.
    return int(std::min(value, double(count - 1)));
}

}  // namespace

int WatchHeatMaps::cellOf(QPointF point)
{
    return truncatedWithin(point.x() * columns, columns) + columns * truncatedWithin(point.y() * rows, rows);
}

double WatchHeatMaps::around(const Grid& grid, int cell)
{
    const int column = cell % columns;
    const int row = cell / columns;
    double sum = 0;
    for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
        for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c)
            sum += grid[size_t(c + columns * r)];
    return sum;
}

bool WatchHeatMaps::sitsThere(QPointF point) const
{
    return around(presence, cellOf(point)) >= kSitsThere;
}

void WatchHeatMaps::fade(double now, const std::function<void(const WatchHeatMaps&)>& save)
{
    const double since = now - lastFade;
    // Returning without touching `lastFade` lets short steps add up until a full second has
    // passed.
    if (!(since >= 1))
        return;
    // At the first fade `since` is the whole clock reading, which would all but wipe maps just
    // loaded.
    if (lastFade > 0) {
        const double keepPresence = std::exp(-since / kPresenceFade);
        const double keepTraffic = std::exp(-since / kTrafficFade);
        for (double& seconds : presence)
            seconds *= keepPresence;
        for (double& seconds : traffic)
            seconds *= keepTraffic;
    }
    // Fades lie at least a second apart, so a minute saves once at most: 120.4 truncates to 120
    // and saves, 121.4 does not.
    if (std::fmod(std::trunc(now), 60) == 0 && save)
        save(*this);
    lastFade = now;
}

WatchHeatMaps WatchHeatMaps::load(const Defaults& defaults)
{
    WatchHeatMaps maps;
    maps.presence = gridFrom(defaults.object(kPresenceKey));
    maps.traffic = gridFrom(defaults.object(kTrafficKey));
    return maps;
}

void WatchHeatMaps::save(Defaults& defaults) const
{
    defaults.set(kPresenceKey, stored(presence));
    defaults.set(kTrafficKey, stored(traffic));
}

WatchHeatMaps::Grid WatchHeatMaps::gridFrom(const std::optional<QJsonValue>& stored)
{
    Grid grid{};
    if (!stored || !stored->isArray())
        return grid;
    const QJsonArray array = stored->toArray();
    if (array.size() != cells)
        return grid;
    for (int i = 0; i < cells; ++i) {
        // One entry that is no number drops the whole map, not just its cell.
        if (!array[i].isDouble())
            return Grid{};
        grid[size_t(i)] = array[i].toDouble();
    }
    return grid;
}

QJsonArray WatchHeatMaps::stored(const Grid& grid)
{
    QJsonArray array;
    for (double seconds : grid)
        array.append(seconds);
    return array;
}
