#pragma once

#include "app/Cover.h"
#include "app/HotKeys.h"
#include "app/Prefs.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/fake/FakeGlobalKeys.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeScreens.h"

#include <QJsonArray>

#include <optional>

// X key codes on a US layout used by the shortcut tests.
namespace keys {
constexpr uint32_t a = 38, b = 56, q = 24, space = 65, escape = 9, backspace = 22, del = 119, left = 113;
constexpr uint32_t superMask = Shortcut::control | Shortcut::option | Shortcut::command;
}

// The global-keys mask of a stored modifier mask.
inline uint32_t globalModifiers(uint32_t mask)
{
    return (mask & Shortcut::shift ? GlobalKeys::shift : 0u) | (mask & Shortcut::control ? GlobalKeys::control : 0u) |
           (mask & Shortcut::option ? GlobalKeys::alt : 0u) | (mask & Shortcut::command ? GlobalKeys::super : 0u);
}

// A US-like layout for the letters the tests name, installed for KeyNames.
inline FakeKeyboardLayout& usLayout()
{
    static FakeKeyboardLayout* layout = [] {
        auto* l = new FakeKeyboardLayout({{keys::a, "a"}, {keys::b, "b"}, {keys::q, "q"}, {10, "1"}, {48, "'"}});
        Platform::install({.keyboardLayout = l});
        return l;
    }();
    return *layout;
}

// Three screens side by side, the settings, the cover and hot keys on fake global keys.
struct ShortcutWorld {
    static constexpr double width = 1920;

    ShortcutWorld() { usLayout(); }

    // Puts the pointer on screen 1, 2 or 3, or off every screen.
    void pointAt(std::optional<uint32_t> screen)
    {
        screens.setPointer(screen ? QPointF((*screen - 1) * width + 10, 10) : QPointF(-50, -50));
    }

    Defaults defaults;
    FakeScreens screens{{FakeScreens::make(1, {0, 0, width, 1080}), FakeScreens::make(2, {width, 0, width, 1080}),
                         FakeScreens::make(3, {2 * width, 0, width, 1080})}};
    NotificationCenter notifications;
    Prefs prefs{defaults, screens, notifications};
    Cover cover{prefs, screens, notifications};
    FakeGlobalKeys globalKeys;
    HotKeys hotKeys{prefs, cover, globalKeys};
};
