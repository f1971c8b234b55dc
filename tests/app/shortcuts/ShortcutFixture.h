#pragma once

#include "app/shortcuts/HotKeys.h"
#include "support/FakeWorld.h"

#include <QJsonArray>

#include <optional>

namespace keys {
constexpr uint32_t superMask = Shortcut::control | Shortcut::option | Shortcut::command;
}

// The global-keys mask of a stored modifier mask.
inline uint32_t globalModifiers(uint32_t mask)
{
    return (mask & Shortcut::shift ? GlobalKeys::shift : 0u) | (mask & Shortcut::control ? GlobalKeys::control : 0u) |
           (mask & Shortcut::option ? GlobalKeys::alt : 0u) | (mask & Shortcut::command ? GlobalKeys::super : 0u);
}

// Three screens side by side, the settings, the cover and hot keys on fake global keys.
struct ShortcutWorld {
    static constexpr double width = 1920;

    // Puts the pointer on screen 1, 2 or 3, or off every screen.
    void pointAt(std::optional<uint32_t> screen)
    {
        screens.setPointer(screen ? QPointF((*screen - 1) * width + 10, 10) : QPointF(-50, -50));
    }

    FakeWorld world{{FakeScreens::make(1, {0, 0, width, 1080}), FakeScreens::make(2, {width, 0, width, 1080}),
                     FakeScreens::make(3, {2 * width, 0, width, 1080})}};
    Defaults& defaults = world.defaults;
    FakeScreens& screens = world.screens;
    Prefs& prefs = world.prefs;
    Cover& cover = world.cover;
    FakeGlobalKeys& globalKeys = world.globalKeys;
    HotKeys hotKeys{prefs, cover, globalKeys};
};
