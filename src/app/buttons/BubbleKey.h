#pragma once

#include <cstdint>
#include <optional>

// Which floating button: the one that belongs to a screen, or the single
// roaming button the user drags between screens.
struct BubbleKey {
    // The screen's display ID; none for the roaming button.
    std::optional<uint32_t> screen;

    static BubbleKey roaming() { return {}; }
    static BubbleKey of(uint32_t displayID) { return {displayID}; }
    bool isRoaming() const { return !screen; }

    friend bool operator==(const BubbleKey& a, const BubbleKey& b) { return a.screen == b.screen; }
    // The roaming button first, then by display ID.
    friend bool operator<(const BubbleKey& a, const BubbleKey& b) { return a.screen < b.screen; }
};
