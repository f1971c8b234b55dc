/*
 * Checks the placement rules of BubblePlan through tables of cases, without creating a window. The
 * tables cover which buttons should exist, which screen the roaming one stands on, where a stored
 * spot puts a button, and which spot results when a button is let go. Each table feeds one
 * parameterised test body, so a new case is just a new row. The expected numbers share one
 * geometry: the usable area is the screen less 6 points at the left, right and bottom and 36 at
 * the top, and a button is 44 points across.
 */
#include "app/buttons/BubblePlan.h"

#include "platform/fake/screens/FakeScreens.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>

namespace {

// Screen 1 on the left, screen 2 on its right; the third screen reports no ID.
std::vector<ScreenInfo> twoScreens()
{
    // The factory takes an ID, so the screen is made with one and then loses it. It can get no
    // button of its own, but a dropped button may still land on it, at index 2.
    ScreenInfo anonymous = FakeScreens::make(0, {3840, 0, 800, 600});
    anonymous.displayID.reset();
    return {FakeScreens::make(1, {0, 0, 1920, 1080}), FakeScreens::make(2, {1920, 0, 1920, 1080}), anonymous};
}

const BubbleKey roaming = BubbleKey::roaming();
const BubbleKey one = BubbleKey::of(1);
const BubbleKey two = BubbleKey::of(2);

struct WantedCase {
    const char* name;
    bool buttonOn;
    bool everyScreen;
    std::set<uint32_t> blurred;
    // ID of the screen the roaming button stands on. If that screen is blurred, the roaming button
    // serves it and no separate button is added.
    std::optional<uint32_t> roamingOn;
    std::set<BubbleKey> expected;
};
// GoogleTest finds this through the argument type and prints the name when a case fails, instead
// of the raw bytes of the struct.
void PrintTo(const WantedCase& c, std::ostream* os) { *os << c.name; }

class BubbleWanted : public ::testing::TestWithParam<WantedCase> {};

TEST_P(BubbleWanted, MatchesSettingsAndBlurredScreens)
{
    const auto& c = GetParam();
    EXPECT_EQ(BubblePlan::wanted(c.buttonOn, c.everyScreen, twoScreens(), c.blurred, c.roamingOn), c.expected);
}

// With the button off, only blurred screens count and the other settings have no effect. In
// roamingBothBlurredMakesTwo screens 1 and 2 are blurred and the roaming button stands on 1, so
// only 2 adds its own. The row names become part of the test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, BubbleWanted,
    ::testing::Values(WantedCase{"offNothingBlurred", false, true, {}, 1, {}},
                      WantedCase{"offBlurredScreenCarriesOne", false, true, {2}, 1, {two}},
                      WantedCase{"offRoamingSettingIgnored", false, false, {1}, 1, {one}},
                      WantedCase{"everyScreenSkipsScreensWithoutID", true, true, {}, 1, {one, two}},
                      WantedCase{"everyScreenBlurredAddsNothing", true, true, {2}, 1, {one, two}},
                      WantedCase{"roamingAlone", true, false, {}, 1, {roaming}},
                      WantedCase{"roamingPlusOtherBlurredScreen", true, false, {2}, 1, {roaming, two}},
                      WantedCase{"roamingStandsOnBlurredScreen", true, false, {1}, 1, {roaming}},
                      WantedCase{"roamingBothBlurredMakesTwo", true, false, {1, 2}, 1, {roaming, two}},
                      WantedCase{"roamingNowhere", true, false, {1}, std::nullopt, {roaming, one}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoamingCase {
    const char* name;
    // Takes precedence over the stored ID; the first screen comes last, when neither gives a
    // screen that exists.
    std::optional<uint32_t> whereItIs;
    std::optional<uint32_t> stored;
    bool noScreens;
    std::optional<uint32_t> expected;
};
void PrintTo(const RoamingCase& c, std::ostream* os) { *os << c.name; }

class BubbleRoamingScreen : public ::testing::TestWithParam<RoamingCase> {};

TEST_P(BubbleRoamingScreen, FallsBackToStoredThenFirstScreen)
{
    const auto& c = GetParam();
    const auto screens = c.noScreens ? std::vector<ScreenInfo>{} : twoScreens();
    EXPECT_EQ(BubblePlan::roamingScreen(screens, c.whereItIs, c.stored), c.expected);
}

// In storedScreenGone no screen has ID 9, so the answer is the first screen, ID 1. Without screens
// there is nothing to fall back to, and a stored ID does not help.
INSTANTIATE_TEST_SUITE_P(Table, BubbleRoamingScreen,
                         ::testing::Values(RoamingCase{"whereItIsWins", 2, 1, false, 2},
                                           RoamingCase{"storedScreen", std::nullopt, 2, false, 2},
                                           RoamingCase{"storedScreenGone", std::nullopt, 9, false, 1},
                                           RoamingCase{"nothingStored", std::nullopt, std::nullopt, false, 1},
                                           RoamingCase{"noScreens", std::nullopt, 2, true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    QRectF frame;
    // Below 0.5 the button goes to the left edge, from 0.5 on to the right one; it is not placed
    // in between.
    double side;
    // Share of the vertical travel, 0 at the top and 1 at the bottom. Values outside that range
    // are clamped.
    double down;
    QPointF expected;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class BubblePlace : public ::testing::TestWithParam<PlaceCase> {};

// Usable area of the 1920x1080 screen: x 6...1914, y 36...1074 (30-point panel on top).
TEST_P(BubblePlace, PutsTheButtonAtItsSpot)
{
    const auto& c = GetParam();
    // On the 1920x1080 screen the top edge can travel 1074 - 36 - 44 = 994 points, so y is 36 +
    // down * 994. At the right edge x is 1914 - 44 = 1870.
    const QPointF at = BubblePlan::place(FakeScreens::make(1, c.frame), 44, c.side, c.down);
    EXPECT_DOUBLE_EQ(at.x(), c.expected.x());
    EXPECT_DOUBLE_EQ(at.y(), c.expected.y());
}

// In areaLowerThanButton the usable height is 64 - 36 = 28, less than the button, so there is no
// travel and the top edge wins even for down 1.
INSTANTIATE_TEST_SUITE_P(
    Table, BubblePlace,
    ::testing::Values(PlaceCase{"topLeft", {0, 0, 1920, 1080}, 0, 0, {6, 36}},
                      PlaceCase{"topRight", {0, 0, 1920, 1080}, 1, 0, {1870, 36}},
                      PlaceCase{"bottomJustLeftOfMiddle", {0, 0, 1920, 1080}, 0.49, 1, {6, 1030}},
                      PlaceCase{"bottomMiddleGoesRight", {0, 0, 1920, 1080}, 0.5, 1, {1870, 1030}},
                      PlaceCase{"defaultSpot", {0, 0, 1920, 1080}, 1, 0.62, {1870, 36 + 0.62 * 994}},
                      PlaceCase{"screenAboveAndRight", {1920, -800, 1280, 800}, 0, 1, {1926, -50}},
                      PlaceCase{"areaLowerThanButton", {0, 0, 800, 70}, 1, 1, {750, 36}},
                      // Stored by hand or by another version: the button stays on its screen.
                      PlaceCase{"belowTheBottomStaysAtTheBottom", {0, 0, 1920, 1080}, 1, 5, {1870, 1030}},
                      PlaceCase{"aboveTheTopStaysAtTheTop", {0, 0, 1920, 1080}, 0, -3, {6, 36}},
                      PlaceCase{"endlesslyFarStaysAtTheBottom", {0, 0, 1920, 1080}, 0, HUGE_VAL, {6, 1030}},
                      PlaceCase{"notANumberGoesToTheTop", {0, 0, 1920, 1080}, 0, std::nan(""), {6, 36}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DropCase {
    const char* name;
    // A display ID, set for a button that belongs to one screen and empty for the roaming one. The
    // screen below is an index into the list instead, because a screen may have no ID.
    std::optional<uint32_t> home;
    QPointF origin; // where the 44-point button was let go
    std::optional<size_t> screen;
    QPointF expected;
    double side;
    double down;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class BubbleDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(BubbleDrop, GoesToTheNearerEdgeOfItsScreen)
{
    const auto& c = GetParam();
    auto screens = twoScreens();
    screens.push_back(FakeScreens::make(4, {0, 1080, 1920, 70})); // usable height 28: below the diameter
    const auto drop = BubblePlan::drop(screens, c.home, QRectF(c.origin, QSizeF(44, 44)));
    ASSERT_EQ(drop.has_value(), c.screen.has_value());
    // Both sides are empty here, as the assertion above has checked, so the remaining columns of
    // the row mean nothing.
    if (!drop)
        return;
    EXPECT_EQ(drop->screen, *c.screen);
    EXPECT_DOUBLE_EQ(drop->origin.x(), c.expected.x());
    EXPECT_DOUBLE_EQ(drop->origin.y(), c.expected.y());
    EXPECT_EQ(drop->side, c.side);
    EXPECT_DOUBLE_EQ(drop->down, c.down);
}

// The centre decides, not the corner: 938 + 22 = 960 is the middle and goes right, 959 goes left.
// In the tie case the centre x is 1920, on the border of screens 1 and 2. An own button keeps its
// home but still picks the nearer edge: let go at 2500 it lies right of screen 1's middle, so it
// returns to x 1870.
INSTANTIATE_TEST_SUITE_P(
    Table, BubbleDrop,
    ::testing::Values(
        // Usable middle of screen 1 is x = 960.
        DropCase{"exactMiddleGoesRight", std::nullopt, {938, 500}, 0, {1870, 500}, 1, (500 - 36) / 994.0},
        DropCase{"leftOfMiddleGoesLeft", std::nullopt, {937, 500}, 0, {6, 500}, 0, (500 - 36) / 994.0},
        DropCase{"aboveTheTopSticksToTop", std::nullopt, {300, 2}, 0, {6, 36}, 0, 0},
        DropCase{"belowTheBottomSticksToBottom", std::nullopt, {300, 1040}, 0, {6, 1030}, 0, 1},
        DropCase{"offEveryScreenNearestWins", std::nullopt, {4000, 700}, 2, {3846, 550}, 0, 1},
        DropCase{"tieGoesToEarlierScreen", std::nullopt, {1898, -100}, 0, {1870, 36}, 1, 0},
        DropCase{"lowScreenStoresHalfway", std::nullopt, {100, 1100}, 3, {6, 1116}, 0, 0.5},
        DropCase{"ownButtonReturnsHome", 1, {2500, 400}, 0, {1870, 400}, 1, (400 - 36) / 994.0},
        DropCase{"ownButtonWithoutScreen", 9, {100, 100}, std::nullopt, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}
