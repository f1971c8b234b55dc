#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Names of keys, by X key code, for the settings window and the menu.
class KeyNames {
public:
    // The name shown for a key code.
    static QString name(uint32_t keyCode);
    // The menu's key equivalent for a key code, or none.
    static std::optional<QString> menuCharacter(uint32_t keyCode);
    // The text the key types on the current keyboard layout, or none.
    static std::optional<QString> character(uint32_t keyCode);
};
