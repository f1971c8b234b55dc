#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The current keyboard layout, for naming keys. Main thread only.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // The character a key types without modifiers, from the first layout that
    // gives a plain (printable) one; none for keys that type nothing.
    virtual std::optional<QString> text(uint32_t keyCode) const = 0;
};
