/*
 * Checks how ScreenMap::current turns a list of screens into rectangles in metres, and how the map
 * then answers questions about a horizontal position. The origin is the middle of the camera
 * screen's top edge; x grows to the right and y upwards, so a rectangle's y is its lower edge. The
 * other screens are placed against a neighbour they touch, once that one has its place, or else
 * against the camera screen. FakeScreens supplies the input and expectRect compares the results.
 * cameraScreen, checked last, picks the screen ID that current can take as its second argument.
 */
#include "platform/fake/screens/FakeScreens.h"
#include "watcher/setup/ScreenMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Rect = ScreenMap::Rect;

// A laptop panel of 0.30 x 0.19 m at 1440 x 900 points, and an external
// display of 0.60 x 0.34 m at 1920 x 1080.
ScreenInfo laptop(uint32_t id = 1, QPointF at = {0, 0})
{
    // The last argument marks the screen as built in, which the map goes by when no camera screen
    // is named; external() leaves it out.
    return FakeScreens::make(id, {at, QSizeF(1440, 900)}, QSizeF(300, 190), true);
}
ScreenInfo external(uint32_t id, QPointF at, QSizeF mm = {600, 340})
{
    return FakeScreens::make(id, {at, QSizeF(1920, 1080)}, mm);
}

void expectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    // The tolerance is a nanometre: the map adds up converted offsets, so a sum such as 0.15 +
    // 0.02 need not equal the literal bit for bit.
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

TEST(ScreenMap, OneLaptopScreenHangsBelowTheCamera)
{
    const ScreenMap map = ScreenMap::current({laptop()}, std::nullopt);
    // ASSERT rather than EXPECT, since the indexing below would run past the end of the vector if
    // the screen were missing.
    ASSERT_EQ(map.screens.size(), 1u);
    expectRect(map.screens[0].rect, {-0.15, -0.19, 0.30, 0.19}, "laptop");
    EXPECT_TRUE(map.screens[0].hasCamera);
    EXPECT_EQ(map.screens[0].id, 1u);
    EXPECT_EQ(map.screens[0].name, "built-in screen");
}

TEST(ScreenMap, PhysicalSizesAndTheirFallback)
{
    struct Case {
        const char* what;
        QSizeF frame;
        QSizeF mm;
        double width, height;
    };
    // A reported size counts if its proportions roughly fit the frame, upright or turned, and it
    // is plausible for a screen. Otherwise both sides are taken from the points, so 1920 x 1080
    // gives 0.48 x 0.27 m. 600 x 340 mm on a 1080 x 1920 frame is swapped to 0.34 x 0.60. 600 x
    // 400 has a ratio of 1.5 against the frame's 1.78 and is kept, 500 x 500 is not. The 140 mm
    // and 3200 mm rows have fitting proportions, so their size alone rules them out.
    const Case cases[] = {
        {"reported size", {1920, 1080}, {600, 340}, 0.60, 0.34},
        {"no size: a quarter millimetre per point", {1920, 1080}, {0, 0}, 0.48, 0.27},
        {"turned screen reporting its turned size", {1080, 1920}, {340, 600}, 0.34, 0.60},
        {"turned screen reporting the panel's size", {1080, 1920}, {600, 340}, 0.34, 0.60},
        {"proportions that disagree with the frame", {1920, 1080}, {500, 500}, 0.48, 0.27},
        {"too small to be a screen", {1920, 1080}, {140, 79}, 0.48, 0.27},
        {"too large to be a screen", {1920, 1080}, {3200, 1800}, 0.48, 0.27},
        {"proportions 16% off still count", {1920, 1080}, {600, 400}, 0.60, 0.40},
        {"a frame less than a point high", {1920, 0.5}, {0, 0}, 0.48, 0.000125},
    };
    for (const Case& c : cases) {
        const ScreenMap map = ScreenMap::current({FakeScreens::make(7, {{0, 0}, c.frame}, c.mm)}, std::nullopt);
        ASSERT_EQ(map.screens.size(), 1u) << c.what;
        expectRect(map.screens[0].rect, {-c.width / 2, -c.height, c.width, c.height}, c.what);
    }
}

TEST(ScreenMap, TouchingScreensArePlacedBesideTheirNeighbour)
{
    // The laptop's 0.30 m over 1440 points sets the scale of the offsets measured
    // against it: 180 points are 0.0375 m.
    const double s = 0.30 / 1440;
    struct Case {
        const char* what;
        QPointF at;
        Rect expected;
    };
    // Touching screens are set 0.02 m apart for their bezels: 0.15 + 0.02 = 0.17 on the right.
    // Side by side, the tops are compared, so even the row with aligned bottoms gets its height
    // from the 180 points between the tops. Above or below, the centres are compared: with left
    // edges aligned they are 960 - 720 = 240 points or 0.05 m apart, which puts the left edge at
    // -0.25. A seam of 2 points still counts as touching.
    const Case cases[] = {
        {"right, tops aligned", {1440, 0}, {0.17, -0.34, 0.60, 0.34}},
        {"right, 180 points higher", {1440, -180}, {0.17, 180 * s - 0.34, 0.60, 0.34}},
        {"right, 2 points apart", {1442, 0}, {0.17, -0.34, 0.60, 0.34}},
        {"left, bottoms aligned", {-1920, -180}, {-0.15 - 0.02 - 0.60, 180 * s - 0.34, 0.60, 0.34}},
        {"above, centred", {-240, -1080}, {-0.30, 0.02, 0.60, 0.34}},
        {"below, left edges aligned", {0, 900}, {240 * s - 0.30, -0.19 - 0.02 - 0.34, 0.60, 0.34}},
    };
    for (const Case& c : cases) {
        const ScreenMap map = ScreenMap::current({laptop(), external(2, c.at)}, std::nullopt);
        ASSERT_EQ(map.screens.size(), 2u) << c.what;
        expectRect(map.screens[0].rect, {-0.15, -0.19, 0.30, 0.19}, c.what);
        expectRect(map.screens[1].rect, c.expected, c.what);
        EXPECT_FALSE(map.screens[1].hasCamera) << c.what;
    }
}

// Scaled by 2, Qt reports a 2880x1800 panel as (0, 0, 1440x900) and the
// 3840x2160 monitor to its right as (2880, 0, 1920x1080): top lefts in the
// server's pixels, sizes in points. The map places them by their pixels.
TEST(ScreenMap, ScaledScreensThatTouchArePlacedBesideEachOther)
{
    ScreenInfo panel = laptop();
    panel.pixels = {0, 0, 2880, 1800};
    panel.devicePixelRatio = 2;
    ScreenInfo monitor = external(2, {2880, 0});
    monitor.pixels = {2880, 0, 3840, 2160};
    monitor.devicePixelRatio = 2;

    const ScreenMap map = ScreenMap::current({panel, monitor}, std::nullopt);
    ASSERT_EQ(map.screens.size(), 2u);
    expectRect(map.screens[0].rect, {-0.15, -0.19, 0.30, 0.19}, "panel");
    expectRect(map.screens[1].rect, {0.17, -0.34, 0.60, 0.34}, "monitor");
    // In points the monitor would seem to start 1440 points past the panel's edge. Placed as a
    // detached screen, its centre would be 3120 points or 0.65 m from the camera and its left edge
    // at 0.35, so a look at 0.25 would miss it by 0.10.
    EXPECT_EQ(map.gap(0.25), 0) << "a look at the monitor's inner part lands on it";
}

TEST(ScreenMap, AScreenTouchingOnlyAnotherExternalOneWaitsForItInALaterPass)
{
    // Listed first, screen 3 touches screen 2 only, which touches the laptop.
    const ScreenMap map = ScreenMap::current({laptop(), external(3, {3360, 0}), external(2, {1440, 0})}, std::nullopt);
    ASSERT_EQ(map.screens.size(), 3u);
    EXPECT_EQ(map.screens[1].id, 3u) << "the map keeps the system's order";
    expectRect(map.screens[2].rect, {0.17, -0.34, 0.60, 0.34}, "middle screen");
    // The far screen builds on the middle one: that ends at 0.17 + 0.60 = 0.77, and 0.02 for the
    // bezels gives 0.79.
    expectRect(map.screens[1].rect, {0.79, -0.34, 0.60, 0.34}, "far screen");
}

TEST(ScreenMap, AScreenThatTouchesNoneKeepsItsOffsetToTheCameraScreen)
{
    const double s = 0.30 / 1440;
    // 100 points to the right of the laptop, 60 points lower.
    const ScreenMap map = ScreenMap::current({laptop(), external(2, {1540, 60})}, std::nullopt);
    ASSERT_EQ(map.screens.size(), 2u);
    // Centres are compared horizontally and tops vertically, both at the laptop's scale and
    // without a bezel: 1780 points are about 0.371 m and 60 points 0.0125 m. The sign of y flips
    // because screen coordinates grow downwards.
    const double midX = (1540 + 960 - 720) * s;
    const double top = -60 * s;
    expectRect(map.screens[1].rect, {midX - 0.30, top - 0.34, 0.60, 0.34}, "detached screen");
}

TEST(ScreenMap, TheScreenThatCarriesTheCamera)
{
    // The primary screen is external; the laptop sits to its right.
    const std::vector<ScreenInfo> screens = {external(2, {0, 0}), laptop(1, {1920, 180}), external(3, {-1920, 0})};
    struct Case {
        const char* what;
        std::vector<ScreenInfo> screens;
        std::optional<uint32_t> cameraOn;
        uint32_t expected;
    };
    // The built-in screen is second in the list, so a map that simply took the first one would
    // fail. The first screen is the last resort, when neither the named screen nor a built-in one
    // is there.
    const Case cases[] = {
        {"built-in camera: the built-in screen", screens, std::nullopt, 1},
        {"external camera on a connected screen", screens, 3, 3},
        {"external camera on a screen not connected: the built-in screen", screens, 99, 1},
        {"no built-in screen: the first screen", {external(2, {0, 0}), external(3, {1920, 0})}, 99, 2},
    };
    for (const Case& c : cases) {
        const ScreenMap map = ScreenMap::current(c.screens, c.cameraOn);
        int carriers = 0;
        for (const auto& screen : map.screens) {
            carriers += screen.hasCamera;
            if (screen.hasCamera) {
                EXPECT_EQ(screen.id, c.expected) << c.what;
                EXPECT_NEAR(screen.rect.midX(), 0, 1e-9) << c.what;
                EXPECT_NEAR(screen.rect.maxY(), 0, 1e-9) << c.what;
            }
        }
        // Catches a map in which no screen has the camera, for which the checks inside the loop
        // would never run.
        EXPECT_EQ(carriers, 1) << c.what;
    }
}

TEST(ScreenMap, ScreensWithoutDisplayIdAreLeftOff)
{
    ScreenInfo anonymous = external(0, {1440, 0});
    anonymous.displayID.reset();
    // The screen without an ID comes first, so the laptop has to move up to index 0.
    const ScreenMap map = ScreenMap::current({anonymous, laptop()}, std::nullopt);
    ASSERT_EQ(map.screens.size(), 1u);
    EXPECT_EQ(map.screens[0].id, 1u);
}

TEST(ScreenMap, QueriesOverScreens)
{
    const ScreenMap map = ScreenMap::current({laptop(), external(2, {1440, -180}, {600, 340})}, std::nullopt);
    // The outer edges come from different screens: the left one from the laptop, the others from
    // the external display, which rises 180 points above the laptop and, at -0.3025, also reaches
    // lower than its -0.19.
    EXPECT_NEAR(map.left(), -0.15, 1e-9);
    EXPECT_NEAR(map.right(), 0.77, 1e-9);
    EXPECT_NEAR(map.top(), 0.0375, 1e-9);
    EXPECT_NEAR(map.bottom(), 0.0375 - 0.34, 1e-9);

    struct Case {
        double x;
        double gap;
        QString name;
    };
    // The gap is the horizontal distance to the nearest screen, 0 on a screen, and the name is
    // that of the nearest one. The bezel runs from 0.15 to 0.17, so the name changes at 0.16; 1.0
    // lies 0.23 past the right edge at 0.77.
    const Case cases[] = {
        {0, 0, "built-in screen"},
        {-0.25, 0.10, "built-in screen"},
        {0.155, 0.005, "built-in screen"}, // in the bezel, nearer the laptop
        {0.165, 0.005, "Screen 2"},        // in the bezel, nearer the external screen
        {0.5, 0, "Screen 2"},
        {1.0, 0.23, "Screen 2"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(map.gap(c.x), c.gap, 1e-9) << c.x;
        EXPECT_EQ(map.name(c.x), c.name) << c.x;
    }
}

TEST(ScreenMap, APointNowhereIsBesideEveryScreenAndStillNamesOne)
{
    const ScreenMap empty = ScreenMap::current({}, 5);
    const ScreenMap two = ScreenMap::current({laptop(), external(2, {1440, -180}, {600, 340})}, std::nullopt);
    // Comparisons with NaN are false, so a plain search for the smallest distance could end
    // without a result. The answer must still be an infinite gap and a name that can be shown,
    // with screens or without.
    for (const ScreenMap* map : {&empty, &two}) {
        EXPECT_EQ(map->gap(std::nan("")), std::numeric_limits<double>::infinity());
        EXPECT_FALSE(map->name(std::nan("")).isEmpty());
        EXPECT_EQ(map->gap(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    }
    EXPECT_EQ(two.name(std::nan("")), "built-in screen");
}

TEST(ScreenMap, WithoutScreensQueriesFallBackToABandUnderTheCamera)
{
    const ScreenMap map = ScreenMap::current({}, 5);
    EXPECT_TRUE(map.screens.empty());
    // The band is 0.6 m wide and 0.3 m high, so 0.5 is 0.2 past its right edge. The camera's
    // screen ID 5 matches nothing and changes nothing here.
    EXPECT_DOUBLE_EQ(map.left(), -0.3);
    EXPECT_DOUBLE_EQ(map.right(), 0.3);
    EXPECT_DOUBLE_EQ(map.top(), 0);
    EXPECT_DOUBLE_EQ(map.bottom(), -0.3);
    EXPECT_NEAR(map.gap(0.5), 0.2, 1e-12);
    EXPECT_EQ(map.gap(-0.1), 0);
    EXPECT_EQ(map.name(0.5), "screen");
}

TEST(ScreenMap, CameraScreenChoice)
{
    const std::vector<ScreenInfo> screens = {external(2, {0, 0}), external(3, {1920, 0})};
    ScreenInfo anonymousPrimary = external(0, {0, 0});
    anonymousPrimary.displayID.reset();
    struct Case {
        const char* what;
        bool builtInCamera;
        uint32_t chosen;
        std::vector<ScreenInfo> screens;
        std::optional<uint32_t> expected;
    };
    // The primary screen is the first in the list, and a choice of 0 means none. In the last row a
    // primary screen without an ID gives no answer at all, rather than the ID of the screen after
    // it.
    const Case cases[] = {
        {"built-in camera: placed by the map itself", true, 3, screens, std::nullopt},
        {"the chosen screen", false, 3, screens, 3u},
        {"nothing chosen: the primary screen", false, 0, screens, 2u},
        {"chosen screen not connected: the primary screen", false, 9, screens, 2u},
        {"no screens", false, 3, {}, std::nullopt},
        {"a primary screen without display ID", false, 0, {anonymousPrimary, screens[1]}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenMap::cameraScreen(c.builtInCamera, c.chosen, c.screens), c.expected) << c.what;
}

} // namespace
