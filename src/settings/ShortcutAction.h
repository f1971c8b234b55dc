#pragma once

#include "settings/Shortcut.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// What a global shortcut does; stored and shown by case name. The order is the
// hot-key id minus one and the order of the settings rows.
enum class ShortcutAction { toggle, all, this_, showAll };

namespace ShortcutActionInfo {
inline constexpr std::array<ShortcutAction, 4> all{ShortcutAction::toggle, ShortcutAction::all, ShortcutAction::this_,
                                                   ShortcutAction::showAll};

QString name(ShortcutAction action);
std::optional<ShortcutAction> fromName(const QString& name);
QString title(ShortcutAction action);
uint32_t hotKeyId(ShortcutAction action);
// The shortcut an action has until the user records or removes one:
// Ctrl+Alt+Super+B for toggle, Ctrl+Alt+Super+A for all, none for the others.
std::optional<Shortcut> defaultShortcut(ShortcutAction action);
}
