#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

// A global key combination: an X key code and a modifier mask in the stored bits.
struct Shortcut {
    static constexpr uint32_t command = 0x100; // Super
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;  // Alt
    static constexpr uint32_t control = 0x1000;
    // The modifiers that make a combination global: shift alone does not count.
    static constexpr uint32_t commandOptionControl = command | option | control;

    uint32_t keyCode = 0;
    uint32_t modifiers = 0;

    // The stored mask of a key event's modifiers; keypad, group switch and the
    // lock keys are dropped.
    static uint32_t modifiersOf(Qt::KeyboardModifiers flags);

    // How the combination is shown: "Ctrl+Alt+Shift+Super+" in this order, then the key's name.
    QString display() const;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
