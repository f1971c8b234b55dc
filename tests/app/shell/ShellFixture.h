/*
 * Builds an AppDelegate over the fakes of one FakeWorld and replaces its hooks with lambdas that
 * write to the fixture. Most hooks add a name to calls, notices go to their own list, and the
 * bubble's menu provider and the opened menu are kept for a test to use. The flags and onReport
 * are read when a hook runs, so a test can set them after construction.
 */
#pragma once

#include "app/shell/AppDelegate.h"
#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "support/FakeWorld.h"
#include "platform/fake/timing/FakeQueue.h"
#include "platform/fake/screens/FakeScreens.h"
#include "watcher/state/WatcherState.h"

#include <QMenu>

#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A delegate over fakes: screens A (1) and B (2) side by side with the pointer
// on A, a FakeQueue for its timers, and every outside call recorded by name.
struct ShellFixture {
    static constexpr uint32_t A = 1;
    static constexpr uint32_t B = 2;

    // One screen gives A alone; any larger count gives A and B, never a third.
    explicit ShellFixture(int screenCount = 2)
    {
        std::vector<ScreenInfo> list{FakeScreens::make(A, {0, 0, 1920, 1080})};
        if (screenCount > 1)
            list.push_back(FakeScreens::make(B, {1920, 0, 1920, 1080}));
        screens.setScreens(list);
        screens.setPointer({100, 100});

        AppDelegate::Hooks hooks;
        // The name is copied into the returned lambda because the hook runs long after this call.
        // The lambdas also hold this, so the fixture must stay at the address where it was built.
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        hooks.becomeOnlyCopy = record("onlyCopy");
        hooks.startHush = record("hush");
        hooks.startBubble = [this](std::function<QMenu*(std::optional<uint32_t>)> provider) {
            calls.push_back("bubble");
            bubbleMenu = std::move(provider);
        };
        hooks.reloadHotKeys = record("hotKeys");
        hooks.startWatcher = record("watcher");
        hooks.showSettings = record("settings");
        hooks.showWatchTest = record("watchTest");
        // The call is recorded before onReport runs, so onReport already finds it in calls.
        hooks.saveReport = [this](ReportPeriod period) {
            calls.push_back("report " + ReportPeriodInfo::name(period).toStdString());
            if (onReport)
                onReport();
        };
        hooks.cameraDenied = [this] { return cameraDenied; };
        // Key characters of a US layout for the keys the tests use.
        hooks.menuCharacter = [](uint32_t keyCode) -> std::optional<QString> {
            // Key code 56 gives "b"; a code outside the map gives nullopt, as for a key without a
            // character.
            static const std::map<uint32_t, QString> keys{{56, "b"}, {38, "a"}, {19, "0"}, {28, "t"}};
            const auto it = keys.find(keyCode);
            return it == keys.end() ? std::nullopt : std::optional<QString>(it->second);
        };
        hooks.setLoginItem = [this](bool on) { calls.push_back(on ? "login on" : "login off"); };
        hooks.runsInstalled = [this] { return runsInstalled; };
        // Takes ownership: opening another menu deletes the one before it.
        hooks.openMenu = [this](QMenu* menu) {
            calls.push_back("menu");
            openedMenu.reset(menu);
        };
        hooks.terminate = record("terminate");
        hooks.notify = [this](const QString& title, const QString& text) {
            notices.push_back(title + ": " + text);
            return true;
        };
        hooks.trayIcon = false;
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{prefs, cover, screens, queue, watcher},
                                                 std::move(hooks));
    }

    void blur(Cover::IDs ids) { cover.show(std::move(ids)); }

    // Declared first because the references below bind to its members, and members are initialised
    // in this order.
    FakeWorld world;
    Defaults& defaults = world.defaults;
    FakeScreens& screens = world.screens;
    FakeQueue& queue = world.mainQueue;
    Prefs& prefs = world.prefs;
    Cover& cover = world.cover;
    WatcherState watcher;
    std::vector<std::string> calls;
    // The desktop notifications given, as "title: text".
    std::vector<QString> notices;
    // Runs inside the report action, as the save dialog would.
    std::function<void()> onReport;
    bool cameraDenied = false;
    bool runsInstalled = false;
    std::function<QMenu*(std::optional<uint32_t>)> bubbleMenu;
    std::unique_ptr<QMenu> openedMenu;
    // Declared last so that it is destroyed first, while the fakes and the records its hooks write
    // to still exist.
    std::unique_ptr<AppDelegate> delegate;
};
