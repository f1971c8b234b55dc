/*
 * Works out which buttons should exist and where they stand, from the screen list alone and with
 * no state of its own. drop turns a released button's frame into a side and a down fraction, and
 * place turns such a pair back into a corner, both measured against the area from usable. A
 * released roaming button finds its screen through screenHolding, with distance as the fallback.
 */
#include "app/buttons/BubblePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

// An out-of-range setting takes the nearest size: -1 gives 36 and 7 gives 54.
double BubblePlan::diameter(int buttonSize) { return sizes[std::clamp(buttonSize, 0, 2)]; }

std::optional<uint32_t> BubblePlan::roamingScreen(const std::vector<ScreenInfo>& screens,
                                                  std::optional<uint32_t> whereItIs, std::optional<uint32_t> stored)
{
    if (whereItIs)
        return whereItIs;
    if (stored)
        for (const auto& screen : screens)
            if (screen.displayID == stored)
                return stored;
    if (screens.empty())
        return std::nullopt;
    return screens.front().displayID;
}

std::set<BubbleKey> BubblePlan::wanted(bool buttonOn, bool everyScreen, const std::vector<ScreenInfo>& screens,
                                       const std::set<uint32_t>& blurred, std::optional<uint32_t> roaming)
{
    std::set<BubbleKey> keys;
    if (buttonOn && everyScreen) {
        for (const auto& screen : screens)
            if (screen.displayID)
                keys.insert(BubbleKey::of(*screen.displayID));
    } else if (buttonOn) {
        keys.insert(BubbleKey::roaming());
    }
    const bool roamingWanted = keys.count(BubbleKey::roaming()) > 0;
    // A blurred screen that already has its own key adds nothing to the set. With the roaming
    // button on screen 1 and screens 1 and 2 blurred, the result is the roaming key and screen 2.
    for (uint32_t id : blurred)
        if (!(roamingWanted && roaming == id))
            keys.insert(BubbleKey::of(id));
    return keys;
}

QRectF BubblePlan::usable(const ScreenInfo& screen)
{
    return screen.available.adjusted(margin, margin, -margin, -margin);
}

QPointF BubblePlan::place(const ScreenInfo& screen, double d, double side, double down)
{
    const QRectF v = usable(screen);
    const double x = side < 0.5 ? v.left() : v.right() - d;
    // A stored spot may come from anywhere (an edited file, another version):
    // whatever it says, the button stays on its screen.
    const double along = std::isnan(down) ? 0.0 : std::clamp(down, 0.0, 1.0);
    const double y = v.top() + along * std::max(v.height() - d, 0.0);
    return {x, y};
}

std::optional<size_t> BubblePlan::screenHolding(const std::vector<ScreenInfo>& screens, QPointF p)
{
    for (size_t i = 0; i < screens.size(); ++i) {
        const QRectF& f = screens[i].frame;
        // Half-open edges give a border point to one neighbour: with screens at 0 to 1920 and 1920
        // to 3840, x = 1920 is on the second.
        if (p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom())
            return i;
    }
    return std::nullopt;
}

namespace {
// Zero inside the frame or on its edge. For a 1920 by 1080 frame at the origin, (1950, 1120) is 30
// and 40 outside, so 50 away.
double distance(const QRectF& f, QPointF p)
{
    const double dx = std::max({f.left() - p.x(), 0.0, p.x() - f.right()});
    const double dy = std::max({f.top() - p.y(), 0.0, p.y() - f.bottom()});
    return std::hypot(dx, dy);
}
}

std::optional<BubblePlan::Drop> BubblePlan::drop(const std::vector<ScreenInfo>& screens, std::optional<uint32_t> home,
                                                 const QRectF& frame)
{
    const double d = frame.width();
    const QPointF c = frame.center();
    std::optional<size_t> target;
    if (home) {
        for (size_t i = 0; i < screens.size() && !target; ++i)
            if (screens[i].displayID == home)
                target = i;
    } else {
        target = screenHolding(screens, c);
        // Off every screen: the nearest one, the earlier one on a tie.
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < screens.size() && !target.has_value(); ++i)
            best = std::min(best, distance(screens[i].frame, c));
        for (size_t i = 0; i < screens.size() && !target.has_value(); ++i)
            if (distance(screens[i].frame, c) == best)
                target = i;
    }
    if (!target)
        return std::nullopt;

    const QRectF v = usable(screens[*target]);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const double cx = std::clamp(c.x(), v.left(), std::max(v.left(), v.right()));
    const bool left = cx < v.center().x();
    const double x = left ? v.left() : v.right() - d;
    // Kept between the top and the bottom; the top wins when the area is smaller
    // than the button.
    const double y = std::max(std::min(frame.top(), v.bottom() - d), v.top());
    // The inverse of place: with a usable top of 6, height 988 and d 44, a top at 478 gives 472 /
    // 944 = 0.5. An area no taller than the button would divide by zero or less, so it gets a
    // fixed 0.5.
    const double down = v.height() > d ? (y - v.top()) / (v.height() - d) : 0.5;
    return Drop{*target, {x, y}, left ? 0.0 : 1.0, down};
}
