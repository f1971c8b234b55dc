#pragma once

#include "activity/report/ReportPeriod.h"

#include <QWidget>

#include <functional>

class Cover;
class HotKeys;
class Prefs;
class Screens;
class WatcherState;

// What the settings window works on: the application's components, and the
// calls it makes into the rest of Peeklid. The composition root fills them in;
// the calls start as doing nothing (the window's own plain ones for bringing
// it forward), and tests replace the ones they watch.
struct SettingsServices {
    Prefs& prefs;
    Cover& cover;
    Screens& screens;
    HotKeys& hotKeys;
    // Read only: the window follows what the watcher publishes.
    const WatcherState& watcher;

    // Whether Peeklid starts at login, and switching it.
    std::function<bool()> loginEnabled = [] { return false; };
    std::function<void(bool)> setLogin = [](bool) {};
    std::function<void()> openCameraPrivacySettings = [] {};
    std::function<void()> forgetFace = [] {};
    std::function<void()> showWatchTest = [] {};
    std::function<void(ReportPeriod)> saveReport = [](ReportPeriod) {};
    // The recorder's answer to a refused key.
    std::function<void()> beep = [] {};
    // Raises the window and gives it the keyboard, also while another
    // application is in front.
    std::function<void(QWidget&)> bringForward = [](QWidget& window) {
        window.raise();
        window.activateWindow();
    };
};
