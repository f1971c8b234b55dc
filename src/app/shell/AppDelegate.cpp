/*
 * Turns tray clicks, menu choices, links and the launch itself into calls on the cover, the
 * preferences and a set of replaceable hooks. A menu passes through three stages: menuItems reads
 * the current state into plain items, makeMenu puts copies of them behind the actions of a QMenu,
 * and perform acts on the one chosen. An item therefore has to carry its own target or choice in
 * `represented`. Links go from open to openOne, which may also arm a timer that shows the screens
 * again. Launching creates the status item that the later icon updates and notices rely on.
 */
#include "app/shell/AppDelegate.h"

#include "activity/report/ActivityReport.h"
#include "cover/Cover.h"
#include "settings/KeyNames.h"
#include "app/shell/launch/LoginItem.h"
#include "settings/Prefs.h"
#include "app/shell/commands/SchemeUrl.h"
#include "app/shell/menu/StatusItem.h"
#include "app/shell/menu/WatchNotice.h"
#include "platform/files/Defaults.h"
#include "platform/timing/Queue.h"
#include "platform/screens/Screens.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>

#include <QActionGroup>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace {
const QString loginAskedKey = QStringLiteral("loginAsked");

MenuItem item(QString title, MenuAction action, QVariant represented = {})
{
    MenuItem result;
    result.title = std::move(title);
    result.action = action;
    result.represented = std::move(represented);
    return result;
}

// Even a false `checked` counts as set: makeMenu then makes the entry checkable and leaves it
// unticked. An entry built by item alone leaves the value unset and cannot be ticked.
MenuItem checkItem(QString title, MenuAction action, bool checked, QVariant represented = {})
{
    MenuItem result = item(std::move(title), action, std::move(represented));
    result.checked = checked;
    return result;
}

std::optional<QString> caseName(const MenuItem& item)
{
    // The type is tested first because QVariant would turn a number into text too: a display ID of
    // 3 would come back as the name "3".
    if (item.represented.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return item.represented.toString();
}
}

// With these defaults a notice still reaches the user: notify answers false, which sends the text
// to the status item's own message instead.
AppDelegate::Hooks::Hooks()
    : startHush([] {}),
      startBubble([](std::function<QMenu*(std::optional<uint32_t>)>) {}),
      reloadHotKeys([] {}),
      startWatcher([] {}),
      showSettings([] {}),
      showWatchTest([] {}),
      saveReport([](ReportPeriod period) { ActivityReport::save(period); }),
      cameraDenied([] { return false; }),
      menuCharacter([](uint32_t keyCode) { return KeyNames::menuCharacter(keyCode); }),
      setLoginItem([](bool on) { LoginItem::set(on); }),
      runsInstalled([] { return LoginItem::runsInstalled(); }),
      openMenu([](QMenu* menu) { StatusItem::popUp(menu); }),
      notify([](const QString&, const QString&) { return false; }),
      terminate([] { QCoreApplication::quit(); })
{
}

AppDelegate::AppDelegate(Services services, Hooks hooks) : s_(services), hooks_(std::move(hooks)) {}

// Defined here, where StatusItem and WatchNotice are complete types; the header only declares
// them, and unique_ptr cannot delete an incomplete type.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // Comes before any component starts, so that none of them runs while another copy is still
    // active.
    hooks_.becomeOnlyCopy();
    s_.cover.start();
    hooks_.startHush();
    // The callback is handed away and may be called after this delegate is gone. It then returns
    // an empty menu, so whoever asks gets a menu to own either way.
    QPointer<AppDelegate> self(this);
    hooks_.startBubble([self](std::optional<uint32_t> screen) -> QMenu* {
        return self ? self->makeMenu(screen) : new QMenu;
    });

    statusItem_ = std::make_unique<StatusItem>(hooks_.trayIcon);
    connect(statusItem_.get(), &StatusItem::clicked, this, &AppDelegate::statusClicked);
    // Needed even though nothing has changed yet: the status item puts its tray icon on show only
    // when it is first told whether the screens are blurred.
    updateStatusIcon();

    hooks_.reloadHotKeys();
    hooks_.startWatcher();

    watchNotice_ = std::make_unique<WatchNotice>(s_.prefs, s_.watcher);
    // Both signals are connected before start below, so a note or alert raised while starting is
    // not lost. The handlers use statusItem_ unchecked, which holds because it was created above.
    connect(watchNotice_.get(), &WatchNotice::noteChanged, this,
            [this] { statusItem_->setWatchNote(watchNotice_->note()); });
    connect(watchNotice_.get(), &WatchNotice::alert, this, [this](const QString& title, const QString& text) {
        if (!hooks_.notify(title, text))
            statusItem_->showMessage(title, text);
    });
    watchNotice_->start();

    connect(&s_.cover, &Cover::changed, this, &AppDelegate::updateStatusIcon);
    // Listeners hear a shortcut change twice: once as it is stored, and once more after the hot
    // keys were reloaded. The second signal comes back into this handler as well, and
    // reloadingHotKeys_ stops it there; without the flag it would reload and emit without end.
    connect(&s_.prefs, &Prefs::changed, this, [this](const QString& key) {
        if (key != QLatin1String("shortcuts") || reloadingHotKeys_)
            return;
        hooks_.reloadHotKeys();
        // The shortcut rows show which keys are taken: tell them again, now
        // that the hot keys know.
        reloadingHotKeys_ = true;
        emit s_.prefs.changed(key);
        reloadingHotKeys_ = false;
    });

    // Left for last because it may open the settings, which then find the watcher and the hot keys
    // already started.
    firstLaunch();
}

void AppDelegate::firstLaunch()
{
    Defaults& defaults = s_.prefs.defaults();
    const auto asked = defaults.object(loginAskedKey);
    if (asked && asked->toBool())
        return;
    // Asked only from the installed copy: a build folder is no place to start at login.
    if (!hooks_.runsInstalled())
        return;
    // Recorded only once the installed check has passed. A run from elsewhere leaves the key
    // unset, so the first installed launch still sets the login item and opens the settings.
    defaults.set(loginAskedKey, true);
    hooks_.setLoginItem(true);
    hooks_.showSettings();
}

void AppDelegate::reopen() { hooks_.showSettings(); }

void AppDelegate::updateStatusIcon()
{
    // One blurred screen among several is enough for the blurred icon.
    if (statusItem_)
        statusItem_->setBlurred(!s_.cover.blurred().empty());
}

void AppDelegate::statusClicked(bool context)
{
    const auto screen = s_.cover.screenUnderPointer();
    if (context) {
        // The menu is built anew for each click, so its titles and ticks match the state at that
        // moment. Ownership passes to the hook.
        hooks_.openMenu(makeMenu(screen));
        return;
    }
    s_.cover.toggle(s_.cover.targets(screen));
}

void AppDelegate::open(const QStringList& urls)
{
    // Order matters, since each link acts on what the one before it left: blur followed by show
    // ends with the screens shown.
    for (const QString& url : urls)
        openOne(url);
}

void AppDelegate::openOne(const QString& text)
{
    const SchemeUrl url = SchemeUrl::parse(text);
    if (url.scheme() != QLatin1String("peeklid"))
        return;

    // A link without a host, such as "peeklid:", gives an empty string here and so ends in the
    // last branch, which acts like a plain click on the status item.
    const QString host = url.host().value_or(QString());
    if (host == QLatin1String("blur") || host == QLatin1String("on"))
        s_.cover.show();
    else if (host == QLatin1String("show") || host == QLatin1String("off") || host == QLatin1String("clear"))
        s_.cover.hide();
    else if (host == QLatin1String("settings"))
        hooks_.showSettings();
    else if (host == QLatin1String("watch-on"))
        s_.prefs.setWatchOn(true);
    else if (host == QLatin1String("watch-off"))
        s_.prefs.setWatchOn(false);
    else if (host == QLatin1String("watch-test"))
        hooks_.showWatchTest();
    else
        statusClicked(false);

    // The delay is read after the action and for any host. A missing item and one without a value
    // both mean that no timer is wanted.
    const auto seconds = url.queryItem(QStringLiteral("seconds"));
    if (!seconds || !*seconds)
        return;
    const auto wait = delay(**seconds);
    // Looks at the state the action left behind: a link that has just shown the last blurred
    // screen starts no timer. Returning here leaves an earlier timer waiting.
    if (!wait || s_.cover.blurred().empty())
        return;
    // A queued timer is never taken back, only outdated. If a link with seconds=10 gets number 1
    // and a later one with seconds=30 gets number 2, the first timer finds 2 stored when it fires
    // and does nothing; the second one shows the screens.
    const uint64_t serial = ++autoShowSerial_;
    autoShow_ = serial;
    QPointer<AppDelegate> self(this);
    s_.mainQueue.after(*wait, [self, serial] {
        if (!self || self->autoShow_ != serial)
            return;
        self->autoShow_.reset();
        self->s_.cover.hide();
    });
}

std::optional<double> AppDelegate::delay(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod skips leading white space, so " 5" has to be refused before it is called. Empty text
    // is caught first because front needs at least one byte.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
        return std::nullopt;
    // Read the way a C program would in any language setting: "1.5", "2e1", "0x10".
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The whole text must be the number: "10s" stops at the "s" and is refused, as is text with no
    // number, where `end` stays at the start.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    // The main loop's timers count milliseconds in an int.
    constexpr double longest = std::numeric_limits<int>::max() / 1000.0;
    // strtod also accepts "inf" and "nan", and turns "1e999" into infinity; isfinite rejects them
    // all. The upper bound works out at 2147483.647 seconds.
    if (!std::isfinite(value) || value <= 0 || value > longest)
        return std::nullopt;
    return value;
}

QStringList AppDelegate::urlArguments(const QStringList& arguments)
{
    // Matches any scheme, not just ours; openOne drops the foreign ones later. Options such as
    // "--help" fail on the first character, and a path such as "/tmp/a:b" fails on its slash.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (scheme.match(arguments.at(i)).hasMatch())
            urls << arguments.at(i);
    return urls;
}

std::optional<MenuItem::Key> AppDelegate::keyFor(ShortcutAction action) const
{
    const auto shortcut = s_.prefs.shortcut(action);
    if (!shortcut)
        return std::nullopt;
    // The character for a key code may be unknown. The entry then appears without a key, though
    // the shortcut itself is set.
    const auto character = hooks_.menuCharacter(shortcut->keyCode);
    if (!character || character->isEmpty())
        return std::nullopt;
    return MenuItem::Key{*character, shortcut->modifiers};
}

std::vector<MenuItem> AppDelegate::menuItems(std::optional<uint32_t> screen) const
{
    const Cover& cover = s_.cover;
    const QVariant screenValue = screen ? QVariant::fromValue(*screen) : QVariant();
    std::vector<MenuItem> menu;

    const auto targets = cover.targets(screen);
    bool anyTargetBlurred = false;
    // One blurred target is enough to offer showing. With targets 1 and 2 and only 2 blurred, the
    // title reads "Show the Screen".
    for (uint32_t id : targets)
        anyTargetBlurred |= cover.isBlurred(id);
    MenuItem blur = item(anyTargetBlurred ? QStringLiteral("Show the Screen") : QStringLiteral("Blur the Screen"),
                         MenuAction::toggleBlur, screenValue);
    blur.key = keyFor(ShortcutAction::toggle);
    menu.push_back(blur);

    if (s_.screens.list().size() >= 2) {
        if (screen) {
            MenuItem own = item(cover.isBlurred(*screen) ? QStringLiteral("Show This Screen")
                                                         : QStringLiteral("Blur Only This Screen"),
                                MenuAction::toggleThisScreen, screenValue);
            own.key = keyFor(ShortcutAction::this_);
            menu.push_back(own);
        }
        // Compares the two sets, so this entry and the next can appear together. With screens 1
        // and 2 connected and only 1 blurred, both are offered; with none blurred only this one,
        // with both blurred only the next.
        if (cover.blurred() != cover.connected()) {
            MenuItem all = item(QStringLiteral("Blur All Screens"), MenuAction::blurAll);
            all.key = keyFor(ShortcutAction::all);
            menu.push_back(all);
        }
        if (!cover.blurred().empty()) {
            MenuItem showAll = item(QStringLiteral("Show All Screens"), MenuAction::showAll);
            // Borrows the key for all screens only when showing all has no shortcut of its own. If
            // it has one whose character is unknown, no key is shown rather than a different one.
            showAll.key = s_.prefs.shortcut(ShortcutAction::showAll) ? keyFor(ShortcutAction::showAll)
                                                                     : keyFor(ShortcutAction::all);
            menu.push_back(showAll);
        }
        MenuItem which = item(QStringLiteral("Which Screens"), MenuAction::none);
        // Each choice carries its scope's name, which perform turns back into the scope with
        // fromName. Both must use the same names, or choosing an entry does nothing.
        for (BlurScope scope : BlurScopeInfo::all)
            which.submenu.push_back(checkItem(BlurScopeInfo::title(scope), MenuAction::pickScope,
                                              scope == s_.prefs.blurScope(), BlurScopeInfo::name(scope)));
        which.submenu.push_back(MenuItem::separatorItem());
        which.submenu.push_back(item(QStringLiteral("Choose Screens…"), MenuAction::openSettings));
        menu.push_back(which);
    }

    menu.push_back(MenuItem::separatorItem());
    menu.push_back(checkItem(QStringLiteral("Blur When Someone Looks"), MenuAction::toggleWatch, s_.prefs.watchOn()));
    MenuItem gestures = checkItem(QStringLiteral("Gestures (Wink, Palm, Fist, Cover)"), MenuAction::toggleWink,
                                  s_.prefs.watchWink());
    // Greyed out while watching is off, but the tick still shows the stored choice.
    gestures.enabled = s_.prefs.watchOn();
    menu.push_back(gestures);
    menu.push_back(item(QStringLiteral("Test with the Camera…"), MenuAction::openCameraTest));
    MenuItem report = item(QStringLiteral("Activity Report (PDF)"), MenuAction::none);
    for (ReportPeriod period : ReportPeriodInfo::all)
        report.submenu.push_back(item(ReportPeriodInfo::title(period) + QStringLiteral("…"), MenuAction::saveReport,
                                      ReportPeriodInfo::name(period)));
    menu.push_back(report);

    menu.push_back(MenuItem::separatorItem());
    menu.push_back(checkItem(QStringLiteral("Floating Button"), MenuAction::toggleButton, s_.prefs.buttonOn()));
    menu.push_back(checkItem(QStringLiteral("Button on Every Screen"), MenuAction::toggleEveryScreen,
                             s_.prefs.buttonEveryScreen()));
    MenuItem look = item(QStringLiteral("Look"), MenuAction::none);
    for (Look each : LookInfo::all)
        look.submenu.push_back(
            checkItem(LookInfo::title(each), MenuAction::pickLook, each == s_.prefs.look(), LookInfo::name(each)));
    menu.push_back(look);
    menu.push_back(item(QStringLiteral("Keyboard Shortcuts…"), MenuAction::openSettings));
    MenuItem settings = item(QStringLiteral("Settings…"), MenuAction::openSettings);
    settings.key = MenuItem::Key{QStringLiteral(","), Shortcut::control};
    menu.push_back(settings);

    menu.push_back(MenuItem::separatorItem());
    MenuItem quit = item(QStringLiteral("Quit Peeklid"), MenuAction::quit);
    quit.key = MenuItem::Key{QStringLiteral("q"), Shortcut::control};
    menu.push_back(quit);
    return menu;
}

QMenu* AppDelegate::makeMenu(std::optional<uint32_t> screen)
{
    QPointer<AppDelegate> self(this);
    // Calls itself for submenus through the reference to `fill`, which is valid only until
    // makeMenu returns. The click handlers outlive that, so they capture `self` and `each` by
    // value.
    std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* menu,
                                                                         const std::vector<MenuItem>& items) {
        // One group per call, so each submenu has its own. An action group is exclusive by
        // default, and sharing one would let picking a look untick the scope.
        QActionGroup* group = nullptr;
        for (const MenuItem& each : items) {
            if (each.separator) {
                menu->addSeparator();
                continue;
            }
            if (!each.submenu.empty()) {
                fill(menu->addMenu(each.title), each.submenu);
                continue;
            }
            // A tab puts the key in the menu's shortcut column, named as we name it.
            QAction* action = menu->addAction(each.key ? each.title + QLatin1Char('\t') + each.key->text() : each.title);
            action->setEnabled(each.enabled);
            if (each.checked) {
                action->setCheckable(true);
                action->setChecked(*each.checked);
                // The choices of one setting show as a group of radio items.
                if (each.action == MenuAction::pickScope || each.action == MenuAction::pickLook) {
                    if (!group)
                        group = new QActionGroup(menu);
                    group->addAction(action);
                }
            }
            // Queued: the item's work runs once the menu has closed and its
            // click is done. An action may open a modal dialog, whose event
            // loop would otherwise delete the closed menu under the click.
            connect(
                action, &QAction::triggered, this,
                [self, each] {
                    if (self)
                        self->perform(each);
                },
                Qt::QueuedConnection);
        }
    };
    auto* menu = new QMenu;
    fill(menu, menuItems(screen));
    return menu;
}

std::optional<uint32_t> AppDelegate::screen(const MenuItem& item)
{
    // Only number types count: an item without a value, or one holding a choice's name, gives no
    // ID. Going through double loses nothing, as it holds every 32-bit integer exactly.
    switch (item.represented.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
    case QMetaType::Double: return Prefs::toUInt32(item.represented.toDouble());
    default: return std::nullopt;
    }
}

void AppDelegate::perform(const MenuItem& item)
{
    Prefs& prefs = s_.prefs;
    switch (item.action) {
    case MenuAction::none: break;
    case MenuAction::toggleBlur: s_.cover.toggle(s_.cover.targets(screen(item))); break;
    case MenuAction::toggleThisScreen:
        // Asks for the blur state again instead of trusting the title, because the screen may have
        // changed since the menu was built.
        if (const auto id = screen(item)) {
            if (s_.cover.isBlurred(*id))
                s_.cover.hide(Cover::IDs{*id});
            else
                s_.cover.show(Cover::IDs{*id});
        }
        break;
    case MenuAction::blurAll: s_.cover.show(); break;
    case MenuAction::showAll: s_.cover.hide(); break;
    case MenuAction::pickScope:
        if (const auto name = caseName(item))
            if (const auto scope = BlurScopeInfo::fromName(*name))
                prefs.choose(*scope);
        break;
    case MenuAction::toggleWatch:
        // The value is read again after the flip, so the camera check runs only when watching is
        // now on; switching it off never opens the settings.
        prefs.setWatchOn(!prefs.watchOn());
        // Settings explain how to give the camera back to this user.
        if (prefs.watchOn() && hooks_.cameraDenied())
            hooks_.showSettings();
        break;
    case MenuAction::toggleWink: prefs.setWatchWink(!prefs.watchWink()); break;
    case MenuAction::openCameraTest: hooks_.showWatchTest(); break;
    case MenuAction::saveReport:
        if (const auto name = caseName(item))
            if (const auto period = ReportPeriodInfo::fromName(*name))
                hooks_.saveReport(*period);
        break;
    case MenuAction::toggleButton: prefs.setButtonOn(!prefs.buttonOn()); break;
    case MenuAction::toggleEveryScreen: prefs.setButtonEveryScreen(!prefs.buttonEveryScreen()); break;
    case MenuAction::pickLook:
        if (const auto name = caseName(item))
            if (const auto look = LookInfo::fromName(*name))
                prefs.setLook(*look);
        break;
    case MenuAction::openSettings: hooks_.showSettings(); break;
    case MenuAction::quit:
        // Shows the screens while the event loop still runs, before the application is told to
        // end.
        s_.cover.hide();
        hooks_.terminate();
        break;
    }
}
