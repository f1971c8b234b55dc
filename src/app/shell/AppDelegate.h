#pragma once

#include "activity/report/ReportPeriod.h"
#include "app/shell/menu/MenuItem.h"
#include "settings/ShortcutAction.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Cover;
class Prefs;
class QMenu;
class Queue;
class Screens;
class StatusItem;
class WatchNotice;
class WatcherState;

// The application's one delegate: starts the components in order, owns the
// status item and its menu, and answers URLs, reopening and quitting.
// Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Services {
        Prefs& prefs;
        Cover& cover;
        Screens& screens;
        Queue& mainQueue;
        const WatcherState& watcher;
    };

    // What the delegate asks of the rest of the application. The calls into the
    // components beside the shell start as doing nothing and are filled in by
    // the composition root; the others start as the real call. Tests replace
    // the ones they watch.
    struct Hooks {
        // Makes this process the only running copy.
        std::function<void()> becomeOnlyCopy = [] {};
        std::function<void()> startHush;
        std::function<void(std::function<QMenu*(std::optional<uint32_t>)>)> startBubble;
        std::function<void()> reloadHotKeys;
        std::function<void()> startWatcher;
        std::function<void()> showSettings;
        std::function<void()> showWatchTest;
        std::function<void(ReportPeriod)> saveReport;
        // Whether the camera is there but this user may not use it.
        std::function<bool()> cameraDenied;
        std::function<std::optional<QString>(uint32_t keyCode)> menuCharacter;
        std::function<void(bool)> setLoginItem;
        // Whether this copy runs from the installed location.
        std::function<bool()> runsInstalled;
        // Opens a menu at the pointer; the menu is handed over.
        std::function<void(QMenu*)> openMenu;
        // Hands a notice to the desktop; false when it has no way to show one,
        // and the tray icon's message shows it instead.
        std::function<bool(const QString& title, const QString& text)> notify;
        std::function<void()> terminate;
        // Whether to put an icon into the system tray at launch.
        bool trayIcon = true;

        Hooks();
    };

    explicit AppDelegate(Services services, Hooks hooks = {});
    ~AppDelegate() override;

    // The launch sequence; call once, inside the running application.
    void applicationDidFinishLaunching();
    // Opening the application again while it runs.
    void reopen();
    // Runs each URL in turn.
    void open(const QStringList& urls);
    // A click on the status item: `context` for a right click or a control-click.
    void statusClicked(bool context);

    // The menu for a screen (none: no screen) as plain items, and as a new QMenu
    // whose actions call back into this delegate on the next turn of the event
    // loop, after the menu has closed; the caller owns the menu.
    std::vector<MenuItem> menuItems(std::optional<uint32_t> screen) const;
    QMenu* makeMenu(std::optional<uint32_t> screen);
    // Runs an item's action as choosing it in the menu would.
    void perform(const MenuItem& item);
    // The display ID an item carries, if it carries one.
    static std::optional<uint32_t> screen(const MenuItem& item);

    // The status item, once launching created it.
    StatusItem* statusItem() const { return statusItem_.get(); }
    // Why watching does not run, once launching started following it.
    WatchNotice* watchNotice() const { return watchNotice_.get(); }
    // Whether a "seconds" timer is waiting to show the screens.
    bool autoShowPending() const { return autoShow_.has_value(); }

    // The arguments of a launch that are URLs, in order (the program name first).
    static QStringList urlArguments(const QStringList& arguments);
    // The text of a "seconds" value as a delay, when it is a finite number above
    // zero that a timer can wait for.
    static std::optional<double> delay(const QString& text);

private:
    void updateStatusIcon();
    void openOne(const QString& url);
    void firstLaunch();
    std::optional<MenuItem::Key> keyFor(ShortcutAction action) const;

    Services s_;
    Hooks hooks_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<WatchNotice> watchNotice_;
    // The pending auto-show: a timer on the main queue runs only while its
    // number is still the one stored here.
    std::optional<uint64_t> autoShow_;
    uint64_t autoShowSerial_ = 0;
    bool reloadingHotKeys_ = false;
};
