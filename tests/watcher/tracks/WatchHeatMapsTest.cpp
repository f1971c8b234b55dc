/*
 * Checks the two grids that record where in the picture people stay (presence) and pass (traffic),
 * 24 columns by 14 rows with row 0 at the bottom. cellOf turns a point into an index, around sums
 * a cell with its neighbours, and sitsThere uses both to judge a place by its presence. The grids
 * fade with time, and fade also decides when to hand the maps to a callback for saving. save and
 * load carry both grids through Defaults, while the time of the last fade starts at 0 again in
 * each run.
 */
#include "watcher/tracks/WatchHeatMaps.h"

#include "platform/files/Defaults.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(WatchHeatMaps, CellOfAPoint)
{
    struct Case {
        const char* what;
        QPointF point;
        int cell;
    };
    // The index is column + 24 x row, rounded down: (0.5, 0.5) gives column 12 and row 7, so 180.
    // Points outside are held to the nearest edge cell, as x = 1 would otherwise give column 24,
    // which is the first cell of the next row. NaN counts as column 0; converting it to an integer
    // unchecked would be undefined.
    const Case cases[] = {
        {"bottom left", {0, 0}, 0},
        {"middle", {0.5, 0.5}, 12 + 24 * 7},
        {"last column", {0.999, 0}, 23},
        {"right edge", {1, 0}, 23},
        {"past the right edge", {1.3, 0}, 23},
        {"past the left edge", {-0.2, 0}, 0},
        {"top edge", {0, 1}, 24 * 13},
        {"below the picture", {0.5, -3}, 12},
        {"just under a row boundary", {0, 1.0 / 14 - 1e-9}, 0},
        {"not a number", {std::numeric_limits<double>::quiet_NaN(), 0.5}, 24 * 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WatchHeatMaps::cellOf(c.point), c.cell) << c.what;
}

TEST(WatchHeatMaps, SitsThereSumsThePresenceAroundThePlace)
{
    const QPointF place(0.5, 0.5);
    const int cell = WatchHeatMaps::cellOf(place);
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> seconds;
        bool sits;
    };
    // The presence in the 3 x 3 cells around the place must reach 60 s. cell - 25 is the diagonal
    // neighbour below left and cell + 24 the one above, so three times 20 s suffice; in the last
    // row only the 40 s of the cell itself count.
    const Case cases[] = {
        {"60 s in the cell", {{cell, 60}}, true},
        {"59.9 s in the cell", {{cell, 59.9}}, false},
        {"spread over the neighbours", {{cell - 25, 20}, {cell + 1, 20}, {cell + 24, 20}}, true},
        {"two cells away does not count", {{cell, 40}, {cell + 2, 40}, {cell + 48, 40}}, false},
    };
    for (const Case& c : cases) {
        WatchHeatMaps maps;
        for (const auto& [at, seconds] : c.seconds)
            maps.presence[size_t(at)] = seconds;
        // Traffic far above the limit shows that it has no say in the result.
        maps.traffic.fill(100);
        EXPECT_EQ(maps.sitsThere(place), c.sits) << c.what;
    }
}

TEST(WatchHeatMaps, AroundACornerCountsOnlyTheCellsInTheGrid)
{
    WatchHeatMaps::Grid grid;
    grid.fill(1);
    EXPECT_EQ(WatchHeatMaps::around(grid, 0), 4);
    EXPECT_EQ(WatchHeatMaps::around(grid, 23), 4);
    EXPECT_EQ(WatchHeatMaps::around(grid, 24 * 13 + 5), 6);
    EXPECT_EQ(WatchHeatMaps::around(grid, 24 * 5 + 5), 9);
    EXPECT_EQ(WatchHeatMaps::around(grid, 24 * 5 + 23), 6) << "no wrap into the next row";
}

QJsonArray numbers(int count, double value)
{
    QJsonArray array;
    // Values that differ by position let the test see that a number lands in its own cell: index
    // 99 must hold 100 and index 335 must hold 336.
    for (int i = 0; i < count; ++i)
        array.append(value + i);
    return array;
}

TEST(WatchHeatMaps, LoadTakesOnlyAnArrayOf336Numbers)
{
    QJsonArray withText = numbers(336, 1);
    // One wrong element spoils the whole array: cell 99, just before it, must read 0 as well, so
    // nothing is loaded in part.
    withText[100] = QStringLiteral("7");
    struct Case {
        const char* what;
        std::optional<QJsonValue> stored;
        bool used;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"a number", QJsonValue(3.0), false},
        {"an object", QJsonObject{{"a", 1}}, false},
        {"335 numbers", numbers(335, 1), false},
        {"337 numbers", numbers(337, 1), false},
        {"336 with a text among them", withText, false},
        {"336 numbers", numbers(336, 1), true},
    };
    for (const Case& c : cases) {
        Defaults defaults;
        if (c.stored) {
            defaults.set(QStringLiteral("watchPresence"), *c.stored);
            defaults.set(QStringLiteral("watchTraffic"), *c.stored);
        }
        const WatchHeatMaps maps = WatchHeatMaps::load(defaults);
        for (const WatchHeatMaps::Grid* grid : {&maps.presence, &maps.traffic}) {
            EXPECT_EQ((*grid)[0], c.used ? 1 : 0) << c.what;
            EXPECT_EQ((*grid)[335], c.used ? 336 : 0) << c.what;
            EXPECT_EQ((*grid)[99], c.used ? 100 : 0) << c.what;
        }
        EXPECT_EQ(maps.lastFade, 0) << c.what;
    }
}

TEST(WatchHeatMaps, SaveWritesBothMapsForTheNextLoad)
{
    WatchHeatMaps maps;
    // The maps are filled in different cells, so swapped keys would show. 12.5 and 0.25 are exact
    // in binary, which allows the plain comparison after loading.
    maps.presence[5] = 12.5;
    maps.traffic[330] = 0.25;
    Defaults defaults;
    maps.save(defaults);
    EXPECT_EQ(defaults.object("watchPresence")->toArray().size(), 336);
    const WatchHeatMaps loaded = WatchHeatMaps::load(defaults);
    EXPECT_EQ(loaded.presence, maps.presence);
    EXPECT_EQ(loaded.traffic, maps.traffic);
}

TEST(WatchHeatMaps, FadingAndTheOnceAMinuteSave)
{
    struct Case {
        const char* what;
        double lastFade;
        double now;
        double presence, traffic;
        bool saved;
        double lastFadeAfter;
    };
    // Presence fades by exp(-t / 600) and traffic by exp(-t / 1800), t being the seconds since the
    // last fade. Under a second nothing happens and lastFade stays, so that short steps add up
    // instead of being lost. Saving needs the whole seconds of now to be a multiple of 60: 5040.4
    // counts, as 5040 = 84 x 60, but a step from 5039.9 to 5041.0 skips that second and saves
    // nothing.
    const Case cases[] = {
        {"the first fade of the run fades nothing", 0, 5000.5, 1, 1, false, 5000.5},
        {"less than a second since the last fade", 5000, 5000.9, 1, 1, false, 5000},
        {"a second", 5000, 5001, std::exp(-1.0 / 600), std::exp(-1.0 / 1800), false, 5001},
        {"ten minutes", 5000, 5600, std::exp(-1.0), std::exp(-1.0 / 3), false, 5600},
        {"on a whole minute", 5039.4, 5040.4, std::exp(-1.0 / 600), std::exp(-1.0 / 1800), true, 5040.4},
        {"the first fade, on a whole minute", 0, 5040.99, 1, 1, true, 5040.99},
        {"the minute mark passed between fades", 5039.9, 5041.0, std::exp(-1.1 / 600), std::exp(-1.1 / 1800),
         false, 5041.0},
    };
    for (const Case& c : cases) {
        WatchHeatMaps maps;
        maps.presence.fill(1);
        maps.traffic.fill(1);
        maps.lastFade = c.lastFade;
        int saves = 0;
        // The callback gets the map itself, not a copy, and must see it already faded.
        maps.fade(c.now, [&](const WatchHeatMaps& saved) {
            ++saves;
            EXPECT_EQ(&saved, &maps) << c.what;
            EXPECT_NEAR(saved.presence[7], c.presence, 1e-12) << c.what << ": saved after fading";
        });
        EXPECT_NEAR(maps.presence[7], c.presence, 1e-12) << c.what;
        EXPECT_NEAR(maps.traffic[300], c.traffic, 1e-12) << c.what;
        EXPECT_EQ(saves, c.saved ? 1 : 0) << c.what;
        EXPECT_EQ(maps.lastFade, c.lastFadeAfter) << c.what;
    }
}

}  // namespace
