#pragma once

#include <QJsonArray>
#include <QPointF>

#include <array>
#include <functional>
#include <optional>

class Defaults;
class QJsonValue;

// Where people usually stay (`presence`) and where they usually pass
// (`traffic`): seconds per cell of a 24 x 14 grid over the picture, row 0 at
// the bottom. They fade slowly and are kept across runs in the user defaults
// under "watchPresence" and "watchTraffic"; nothing ever clears them.
struct WatchHeatMaps {
    static constexpr int columns = 24;
    static constexpr int rows = 14;
    static constexpr int cells = columns * rows;
    using Grid = std::array<double, cells>;

    Grid presence{};
    Grid traffic{};
    // When the maps last faded; 0 before the first fade of the run.
    double lastFade = 0;

    // The cell of a point in video coordinates; points outside the picture
    // fall into its edge cells.
    static int cellOf(QPointF point);
    // The sum over the 3 x 3 cells around a cell that lie in the grid.
    static double around(const Grid& grid, int cell);

    // Someone usually stays at this place: 60 s of presence around it.
    bool sitsThere(QPointF point) const;

    // Fades the maps once at least a second has passed since the last fade
    // (presence over 10 minutes, traffic over 30; nothing at the first fade of
    // the run), and hands them to `save` when the fade falls on a whole minute
    // of the clock.
    void fade(double now, const std::function<void(const WatchHeatMaps&)>& save);

    // The maps stored under "watchPresence" and "watchTraffic": a stored
    // value counts only as an array of exactly 336 numbers, else zeros.
    static WatchHeatMaps load(const Defaults& defaults);
    void save(Defaults& defaults) const;

    // One stored map, with the load rule above.
    static Grid gridFrom(const std::optional<QJsonValue>& stored);
    static QJsonArray stored(const Grid& grid);
};
