/*
 * Gives each shortcut action its stored name, settings title, hot-key id and default keys. Prefs
 * builds its store keys from the names, so changing one would orphan the shortcuts saved under it.
 */
#include "settings/ShortcutAction.h"

namespace {
// X key codes of B and A.
constexpr uint32_t kKeyB = 56;
constexpr uint32_t kKeyA = 38;
// 0x1000 | 0x800 | 0x100, which is 0x1900.
constexpr uint32_t kDefaultModifiers = Shortcut::control | Shortcut::option | Shortcut::command;
}

QString ShortcutActionInfo::name(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return QStringLiteral("toggle");
    case ShortcutAction::all: return QStringLiteral("all");
    // The enumerator has an underscore because `this` is a keyword; the stored name goes without
    // it, giving the key "shortcut.this".
    case ShortcutAction::this_: return QStringLiteral("this");
    case ShortcutAction::showAll: return QStringLiteral("showAll");
    }
    return {};
}

std::optional<ShortcutAction> ShortcutActionInfo::fromName(const QString& name)
{
    for (ShortcutAction action : all)
        if (ShortcutActionInfo::name(action) == name)
            return action;
    return std::nullopt;
}

QString ShortcutActionInfo::title(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return QStringLiteral("Blur or show (Which screens)");
    case ShortcutAction::all: return QStringLiteral("Blur or show all screens");
    case ShortcutAction::this_: return QStringLiteral("Blur or show this screen");
    case ShortcutAction::showAll: return QStringLiteral("Show all screens");
    }
    return {};
}

// Ids run from 1 for toggle to 4 for showAll, so 0 is never used. Reordering the enumerators
// changes them.
uint32_t ShortcutActionInfo::hotKeyId(ShortcutAction action) { return static_cast<uint32_t>(action) + 1; }

std::optional<Shortcut> ShortcutActionInfo::defaultShortcut(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return Shortcut{kKeyB, kDefaultModifiers};
    case ShortcutAction::all: return Shortcut{kKeyA, kDefaultModifiers};
    // None is a valid default: Prefs::shortcut() passes it on as "no shortcut".
    case ShortcutAction::this_:
    case ShortcutAction::showAll: return std::nullopt;
    }
    return std::nullopt;
}
