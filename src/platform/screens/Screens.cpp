/*
 * Answers lookups from the list() and pointer() that subclasses supply. Each lookup takes a fresh
 * list, so nothing here goes stale when screens change.
 */
#include "platform/screens/Screens.h"

std::set<uint32_t> Screens::connectedIDs() const
{
    std::set<uint32_t> ids;
    for (const auto& screen : list())
        if (screen.displayID)
            ids.insert(*screen.displayID);
    return ids;
}

std::optional<ScreenInfo> Screens::screen(uint32_t displayID) const
{
    // A screen without an ID equals no number, not even 0.
    for (const auto& screen : list())
        if (screen.displayID == displayID)
            return screen;
    return std::nullopt;
}

std::optional<uint32_t> Screens::screenUnderPointer() const { return screenAt(pointer()); }

std::optional<uint32_t> Screens::screenAt(QPointF point) const
{
    for (const auto& screen : list()) {
        const QRectF& f = screen.frame;
        // With frames spanning 0 to 100 and 100 to 200, x = 100 matches only the second.
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom())
            return screen.displayID;
    }
    return std::nullopt;
}
