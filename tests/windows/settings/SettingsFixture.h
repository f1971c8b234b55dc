#pragma once

#include "app/shortcuts/HotKeys.h"
#include "support/FakeWorld.h"
#include "watcher/state/WatcherState.h"
#include "windows/settings/SettingsView.h"
#include "windows/settings/SettingsWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QCoreApplication>
#include <QKeyEvent>

#include <stdexcept>
#include <vector>

// Two screens side by side, named Left and Right; Left is the primary one.
inline std::vector<ScreenInfo> twoScreens()
{
    return {FakeScreens::make(1, {0, 0, 1920, 1080}, QStringLiteral("Left")),
            FakeScreens::make(2, {1920, 0, 1280, 800}, QStringLiteral("Right"))};
}

// The settings window over the world of fakes and a watcher state of its own,
// with every call it makes into the rest of Peeklid counted. The keys the
// settings store writes are listed in `writes`.
struct SettingsWorld {
    explicit SettingsWorld(std::vector<ScreenInfo> screens = twoScreens(), const QJsonObject& stored = {})
        : world(std::move(screens), stored)
    {
        // As the shell does: the hot keys follow the stored shortcuts, and the
        // change is told again once they know which keys are taken.
        QObject::connect(&world.prefs, &Prefs::changed, [this](const QString& key) {
            if (reannouncing)
                return;
            writes << key;
            if (key != QLatin1String("shortcuts"))
                return;
            hotKeys.reload();
            reannouncing = true;
            emit world.prefs.changed(key);
            reannouncing = false;
        });
        hotKeys.reload();
    }

    SettingsServices services()
    {
        return {.prefs = world.prefs,
                .cover = world.cover,
                .screens = world.screens,
                .hotKeys = hotKeys,
                .watcher = watcher,
                .loginEnabled = [this] { return loginEnabled; },
                .setLogin = [this](bool on) { loginSets.push_back(on); },
                .openCameraPrivacySettings = [this] { ++privacyOpened; },
                .forgetFace = [this] { ++facesForgotten; },
                .showWatchTest = [this] { ++watchTests; },
                .saveReport = [this](ReportPeriod period) { reports.push_back(period); },
                .beep = [this] { ++beeps; },
                .bringForward = [this](QWidget& window) { broughtForward.push_back(&window); }};
    }

    // The window, opened on the first call.
    SettingsView& open()
    {
        if (!window.view())
            window.present();
        return *window.view();
    }

    // A named part of the open window; a missing one fails the test.
    template <class T> T& get(const QString& name)
    {
        T* found = open().findChild<T*>(name);
        if (!found)
            throw std::runtime_error("no " + name.toStdString() + " in the settings window");
        return *found;
    }

    bool shown(const QString& name) { return get<QWidget>(name).isVisibleTo(&open()); }

    FakeWorld world;
    HotKeys hotKeys{world.prefs, world.cover, world.globalKeys};
    WatcherState watcher;
    QStringList writes;
    bool reannouncing = false;
    bool loginEnabled = false;
    std::vector<bool> loginSets;
    int privacyOpened = 0;
    int facesForgotten = 0;
    int watchTests = 0;
    std::vector<ReportPeriod> reports;
    int beeps = 0;
    std::vector<QWidget*> broughtForward;
    SettingsWindow window{services()};
};

// The user picks an item from a list, as its pop-up does.
inline void pick(QComboBox& list, int index)
{
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// A key press as the window system delivers it: Qt's key, the modifiers and the X key code.
inline void press(QWidget& target, int key, Qt::KeyboardModifiers modifiers, uint32_t keyCode)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, keyCode, 0, 0);
    QCoreApplication::sendEvent(&target, &event);
}
