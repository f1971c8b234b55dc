#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

// Names of keys, by X key code, for the settings window and the menu.
class KeyNames {
public:
    // Fixed names of the keys that type nothing readable.
    static const std::map<uint32_t, QString>& special();
    // Menu key equivalents of those keys, one character each.
    static const std::map<uint32_t, QChar>& menuSpecial();

    // The name shown for a key code: its fixed name, else the character it
    // types in upper case, else "Key " and the number.
    static QString name(uint32_t keyCode);
    // The menu's key equivalent for a key code, or none.
    static std::optional<QString> menuCharacter(uint32_t keyCode);
    // The text the key types on the current keyboard layout, or none.
    static std::optional<QString> character(uint32_t keyCode);
};
