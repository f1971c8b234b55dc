#pragma once

#include "app/buttons/BubbleKey.h"
#include "platform/screens/ScreenInfo.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Where the floating buttons go, worked out from the screens alone, without
// windows.
//
// Everything here is in Qt's global coordinates (y down) and returns a button's
// top-left corner. A stored spot's "down" runs from the top (0) to the bottom (1)
// of the screen's usable height, so in these coordinates it needs no flipping:
// this is the one place that maps stored spots to window positions and back.
class BubblePlan {
public:
    // Button diameters by the "buttonSize" setting.
    static constexpr std::array<double, 3> sizes{36, 44, 54};
    // Buttons keep this far from the edges of the usable area.
    static constexpr double margin = 6;

    static double diameter(int buttonSize);

    // The screen the roaming button stands on: where its window is now, else the
    // stored screen when it is connected, else the first screen; none without
    // screens.
    static std::optional<uint32_t> roamingScreen(const std::vector<ScreenInfo>& screens,
                                                 std::optional<uint32_t> whereItIs,
                                                 std::optional<uint32_t> stored);

    // The buttons that should exist. A blurred screen always carries one, unless
    // the roaming button already stands on it.
    static std::set<BubbleKey> wanted(bool buttonOn, bool everyScreen, const std::vector<ScreenInfo>& screens,
                                      const std::set<uint32_t>& blurred, std::optional<uint32_t> roaming);

    // The usable area a button keeps inside.
    static QRectF usable(const ScreenInfo& screen);

    // A button of diameter d at a stored spot (side < 0.5 is the left edge; down
    // is held to 0...1, so the button is always inside the usable area).
    static QPointF place(const ScreenInfo& screen, double d, double side, double down);

    struct Drop {
        size_t screen; // index into the screen list
        QPointF origin;
        double side;
        double down;
    };
    // Where a button dropped with the given frame comes to rest. A screen's own
    // button (home set) returns to its screen; the roaming button lands on the
    // screen under its centre, else the nearest one. None when that screen is
    // missing.
    static std::optional<Drop> drop(const std::vector<ScreenInfo>& screens, std::optional<uint32_t> home,
                                    const QRectF& frame);

    // The first screen whose frame holds the point (left and top edges inside,
    // right and bottom outside).
    static std::optional<size_t> screenHolding(const std::vector<ScreenInfo>& screens, QPointF point);
};
