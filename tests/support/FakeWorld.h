#pragma once

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/Platform.h"
#include "platform/fake/screens/FakeCoverBackend.h"
#include "platform/fake/desktop/FakeGlobalKeys.h"
#include "platform/fake/desktop/FakeKeyboardLayout.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/screens/FakeScreens.h"
#include "platform/fake/timing/ManualClock.h"

#include <QJsonObject>

#include <vector>

// X key codes on a US layout, for the tests that press or name keys.
namespace keys {
constexpr uint32_t a = 38, b = 56, q = 24, space = 65, escape = 9, backspace = 22, del = 119, left = 113;
}

// The world a component lives in, made of fakes only: settings in memory, the
// given screens, a manual clock, a main queue that runs when told, the fake
// window system for the covers (without a compositor, so blurring and showing
// are immediate; tests of fades turn one on), fake global keys and a US-like
// keyboard layout, with the settings store and the cover on top. Installed as
// the platform's services while it lives, so nothing reaches a real one.
struct FakeWorld {
    // `stored`: settings already stored when the settings store loads.
    explicit FakeWorld(std::vector<ScreenInfo> screenList = {}, const QJsonObject& stored = {})
        : screens(std::move(screenList)), storedFirst(store(defaults, stored))
    {
        coverBackend.compositing_ = false;
        Platform::install({.defaults = &defaults,
                           .screens = &screens,
                           .clock = &clock,
                           .mainQueue = &mainQueue,
                           .globalKeys = &globalKeys,
                           .keyboardLayout = &keyboardLayout});
    }
    ~FakeWorld() { Platform::uninstall(); }

    static bool store(Defaults& defaults, const QJsonObject& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults.set(it.key(), it.value());
        return true;
    }

    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    Defaults defaults;
    FakeScreens screens;
    ManualClock clock;
    FakeQueue mainQueue;
    FakeCoverBackend coverBackend;
    FakeGlobalKeys globalKeys;
    FakeKeyboardLayout keyboardLayout{{{keys::a, "a"}, {keys::b, "b"}, {keys::q, "q"}, {10, "1"}, {48, "'"}}};
    bool storedFirst;
    Prefs prefs{defaults, screens};
    Cover cover{prefs, screens, coverBackend, clock, mainQueue};
};
