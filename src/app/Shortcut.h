#pragma once

#include <cstdint>

// A global key combination: an X key code and a modifier mask in the stored bits.
struct Shortcut {
    static constexpr uint32_t command = 0x100; // Super
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;  // Alt
    static constexpr uint32_t control = 0x1000;

    uint32_t keyCode = 0;
    uint32_t modifiers = 0;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
