/*
 * Checks which screen FakeScreens finds under a pointer position, how it treats a screen that has
 * no id, and which monitor properties DisplayId::of takes into account. The screens and pointer
 * positions are made up, so no display is needed.
 */
#include "platform/screens/DisplayId.h"
#include "platform/fake/screens/FakeScreens.h"

#include <gtest/gtest.h>

namespace {

TEST(Screens, ScreenUnderPointerOnSharedEdgesAndOffScreen)
{
    // Two screens side by side, a third below the first.
    FakeScreens screens({FakeScreens::make(1, {0, 0, 100, 100}), FakeScreens::make(2, {100, 0, 100, 100}),
                         FakeScreens::make(3, {0, 100, 100, 50})});
    struct Case {
        QPointF point;
        std::optional<uint32_t> expected;
    };
    // Each frame includes its left and top edges but not its right and bottom ones. x = 99.5 is
    // therefore on screen 1, 100 on screen 2, and 200 on none. (150, 120) is level with screen 3
    // but to the right of it, where the layout has a gap.
    for (const auto& c : std::vector<Case>{{{0, 0}, 1},
                                           {{99.5, 50}, 1},
                                           {{100, 50}, 2}, // a shared vertical edge belongs to the right screen
                                           {{50, 100}, 3}, // a shared horizontal edge belongs to the lower screen
                                           {{199.9, 99.9}, 2},
                                           {{200, 50}, std::nullopt},
                                           {{150, 120}, std::nullopt},
                                           {{-1, 0}, std::nullopt}}) {
        screens.setPointer(c.point);
        EXPECT_EQ(screens.screenUnderPointer(), c.expected) << c.point.x() << "," << c.point.y();
    }
}

TEST(Screens, ScreensWithoutIdAreSkipped)
{
    ScreenInfo anonymous;
    anonymous.frame = {0, 0, 100, 100};
    FakeScreens screens({anonymous, FakeScreens::make(5, {100, 0, 100, 100})});
    EXPECT_EQ(screens.connectedIDs(), (std::set<uint32_t>{5}));
    screens.setPointer({10, 10});
    // The pointer is inside the anonymous screen's frame, yet the answer is none, not the nearest
    // screen that has an id.
    EXPECT_EQ(screens.screenUnderPointer(), std::nullopt);
}

TEST(DisplayId, StableAndDistinct)
{
    const uint32_t a = DisplayId::of("DEL", "U2720Q", "ABC123", "DP-1");
    // With a serial number present the connector does not change the id, so a monitor keeps it
    // when it is plugged in elsewhere.
    EXPECT_EQ(a, DisplayId::of("DEL", "U2720Q", "ABC123", "HDMI-1")) << "same monitor on another connector";
    EXPECT_NE(a, DisplayId::of("DEL", "U2720Q", "ABC124", "DP-1"));
    // Without serial numbers, identical monitors differ by connector.
    EXPECT_NE(DisplayId::of("DEL", "P2419", "", "DP-1"), DisplayId::of("DEL", "P2419", "", "DP-2"));
    EXPECT_NE(DisplayId::of("", "", "", ""), 0u);
}

} // namespace
