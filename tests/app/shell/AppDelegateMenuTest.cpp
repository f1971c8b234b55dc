/*
 * Checks the delegate's menu in two halves: menuItems turns settings, blurred screens and an
 * optional screen into a list of plain items, and perform carries out the action of one such item.
 * Most tests set the fixture's state, build a fresh list and read titles, marks and keys, or hand
 * an item to perform and read the state back. The last part covers the real QMenu made from the
 * same items, where a chosen action runs only after the click has been handled. That delay matters
 * because an action may open a modal dialog while the menu is closing.
 */
#include "ShellFixture.h"

#include "app/shell/menu/StatusItem.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using IDs = Cover::IDs;
using Titles = std::vector<QString>;
constexpr uint32_t A = ShellFixture::A;
constexpr uint32_t B = ShellFixture::B;

// Flattens one level only: a submenu counts as its parent's title, and a separator becomes "-", so
// comparing two lists also checks where the separators stand.
Titles titles(const std::vector<MenuItem>& items)
{
    Titles result;
    for (const auto& item : items)
        result.push_back(item.separator ? QStringLiteral("-") : item.title);
    return result;
}

// The result refers into the given vector, so callers keep the list in a local variable and must
// not use the reference after assigning a new list to it.
const MenuItem& find(const std::vector<MenuItem>& items, const QString& title)
{
    for (const auto& item : items)
        if (item.title == title)
            return item;
    // Static, so the returned reference stays valid after the function ends. The failure is
    // recorded without stopping the test, which goes on with this blank item.
    static const MenuItem missing;
    ADD_FAILURE() << "no item " << title.toStdString();
    return missing;
}

// Everything below the screen items is the same in every case.
const Titles rest{"-",
                  "Blur When Someone Looks",
                  "Gestures (Wink, Palm, Fist, Cover)",
                  "Test with the Camera…",
                  "Activity Report (PDF)",
                  "-",
                  "Floating Button",
                  "Button on Every Screen",
                  "Look",
                  "Keyboard Shortcuts…",
                  "Settings…",
                  "-",
                  "Quit Peeklid"};

// One state of the screens and the item titles it must give. An empty forScreen stands for a menu
// opened where there is no screen.
struct MenuCase {
    const char* name;
    int screens;
    IDs blurred;
    BlurScope scope;
    std::optional<uint32_t> forScreen;
    Titles top; // the items before `rest`
};

class AppDelegateMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(AppDelegateMenu, Items)
{
    const auto& c = GetParam();
    ShellFixture shell(c.screens);
    shell.prefs.setBlurScope(c.scope);
    shell.blur(c.blurred);
    Titles expected = c.top;
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(titles(shell.delegate->menuItems(c.forScreen)), expected);
}

// The two rows with only B blurred differ in scope alone. For a menu on A, scope "own" looks at A,
// which is clear, so the first item offers to blur. Scope "all" counts B as well, so it offers to
// show. In both, one screen is blurred and one is not, so the items for blurring all and for
// showing all appear together. With a single screen the items for one or all screens and the scope
// submenu are left out.
INSTANTIATE_TEST_SUITE_P(
    Table, AppDelegateMenu,
    ::testing::Values(
        MenuCase{"oneScreen", 1, {}, BlurScope::all, A, {"Blur the Screen"}},
        MenuCase{"oneScreenBlurred", 1, {A}, BlurScope::all, A, {"Show the Screen"}},
        MenuCase{"twoNoneBlurred", 2, {}, BlurScope::all, A,
                 {"Blur the Screen", "Blur Only This Screen", "Blur All Screens", "Which Screens"}},
        MenuCase{"twoBothBlurred", 2, {A, B}, BlurScope::all, A,
                 {"Show the Screen", "Show This Screen", "Show All Screens", "Which Screens"}},
        MenuCase{"ownOtherBlurred", 2, {B}, BlurScope::own, A,
                 {"Blur the Screen", "Blur Only This Screen", "Blur All Screens", "Show All Screens", "Which Screens"}},
        MenuCase{"allOtherBlurred", 2, {B}, BlurScope::all, A,
                 {"Show the Screen", "Blur Only This Screen", "Blur All Screens", "Show All Screens", "Which Screens"}},
        MenuCase{"noScreen", 2, {}, BlurScope::all, std::nullopt,
                 {"Blur the Screen", "Blur All Screens", "Which Screens"}}),
    [](const auto& info) { return std::string(info.param.name); });

class AppDelegateScopeMarks : public ::testing::TestWithParam<BlurScope> {};

TEST_P(AppDelegateScopeMarks, TheCurrentScopeIsChecked)
{
    ShellFixture shell;
    shell.prefs.choose(GetParam());
    const auto items = shell.delegate->menuItems(A);
    const auto& which = find(items, "Which Screens");
    ASSERT_EQ(titles(which.submenu), (Titles{"All screens together", "Only the screen I'm using", "Screens I choose",
                                             "-", "Choose Screens…"}));
    // Relies on the submenu listing the scopes in the order of BlurScopeInfo::all, so index i
    // means the same scope in both. The separator and the last item lie beyond the loop.
    for (size_t i = 0; i < BlurScopeInfo::all.size(); ++i) {
        const auto& item = which.submenu[i];
        EXPECT_EQ(item.checked, BlurScopeInfo::all[i] == GetParam()) << item.title.toStdString();
        // The item carries the scope's name as a string, the form in which pickScope reads it
        // back.
        EXPECT_EQ(item.represented, QVariant(BlurScopeInfo::name(BlurScopeInfo::all[i])));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AppDelegateScopeMarks, ::testing::ValuesIn(BlurScopeInfo::all),
                         [](const auto& info) { return BlurScopeInfo::name(info.param).toStdString(); });

// An item without a key gives an empty optional, not an empty string, so a key with blank text
// would not pass for no key.
std::optional<QString> keyText(const std::vector<MenuItem>& items, const QString& title)
{
    const auto& item = find(items, title);
    return item.key ? std::optional<QString>(item.key->text()) : std::nullopt;
}

TEST(AppDelegateMenuKeys, ComeFromTheStoredShortcuts)
{
    ShellFixture shell;
    // Scope "own" with only B blurred is the state in which a menu for A holds all four blur and
    // show items at once, so one list is enough to check their keys.
    shell.prefs.setBlurScope(BlurScope::own);
    shell.blur({B});
    auto items = shell.delegate->menuItems(A);
    EXPECT_EQ(keyText(items, "Blur the Screen"), "Ctrl+Alt+Super+B");
    EXPECT_EQ(keyText(items, "Blur Only This Screen"), std::nullopt) << "no default for this screen";
    EXPECT_EQ(keyText(items, "Blur All Screens"), "Ctrl+Alt+Super+A");
    EXPECT_EQ(keyText(items, "Show All Screens"), "Ctrl+Alt+Super+A") << "falls back to the all shortcut";
    EXPECT_EQ(keyText(items, "Settings…"), "Ctrl+,");
    EXPECT_EQ(keyText(items, "Quit Peeklid"), "Ctrl+Q");

    // Once showAll has a shortcut of its own, it no longer borrows the one for all screens. Code
    // 19 is shown as 0 and code 28 as T.
    shell.prefs.setShortcut(Shortcut{19, Shortcut::shift | Shortcut::command}, ShortcutAction::showAll);
    shell.prefs.setShortcut(Shortcut{28, Shortcut::control | Shortcut::shift}, ShortcutAction::this_);
    // Storing nothing switches the shortcut off: the item then has no key and does not return to
    // the default seen above.
    shell.prefs.setShortcut(std::nullopt, ShortcutAction::toggle);
    // The shortcut is stored, but it has no text to show, so the menu item ends up without a key.
    shell.prefs.setShortcut(Shortcut{200, Shortcut::control}, ShortcutAction::all); // a key with no character
    items = shell.delegate->menuItems(A);
    EXPECT_EQ(keyText(items, "Show All Screens"), "Shift+Super+0");
    EXPECT_EQ(keyText(items, "Blur Only This Screen"), "Ctrl+Shift+T");
    EXPECT_EQ(keyText(items, "Blur the Screen"), std::nullopt);
    EXPECT_EQ(keyText(items, "Blur All Screens"), std::nullopt);
}

TEST(AppDelegateMenuMarks, FollowTheSettings)
{
    ShellFixture shell;
    shell.prefs.setWatchOn(false);
    shell.prefs.setWatchWink(true);
    shell.prefs.setButtonOn(false);
    shell.prefs.setButtonEveryScreen(true);
    shell.prefs.setLook(Look::clear);
    auto items = shell.delegate->menuItems(A);
    // The mark is optional: false is an item that can be checked but is off, while an empty value
    // is an item without a mark. Comparing with false therefore also proves that the mark exists.
    EXPECT_EQ(find(items, "Blur When Someone Looks").checked, false);
    const auto& gestures = find(items, "Gestures (Wink, Palm, Fist, Cover)");
    // The stored gesture setting stays visible as a mark even while the item is disabled.
    EXPECT_EQ(gestures.checked, true);
    EXPECT_FALSE(gestures.enabled) << "gestures need watching";
    EXPECT_EQ(find(items, "Floating Button").checked, false);
    const auto& everyScreen = find(items, "Button on Every Screen");
    EXPECT_EQ(everyScreen.checked, true);
    // Unlike the gestures, this item does not depend on its neighbour: it stays enabled with the
    // floating button off.
    EXPECT_TRUE(everyScreen.enabled);
    const auto& look = find(items, "Look");
    ASSERT_EQ(titles(look.submenu), (Titles{"Dark glass", "Light glass", "Blur only", "Solid cover"}));
    for (const auto& item : look.submenu)
        EXPECT_EQ(item.checked, item.title == "Blur only");

    shell.prefs.setWatchOn(true);
    // A list is a snapshot of the settings at the time of the call, so it has to be built again.
    // The assignment also ends the references taken from the old list, which is why the items are
    // looked up anew.
    items = shell.delegate->menuItems(A);
    EXPECT_EQ(find(items, "Blur When Someone Looks").checked, true);
    EXPECT_TRUE(find(items, "Gestures (Wink, Palm, Fist, Cover)").enabled);
}

TEST(AppDelegateMenu, ReportItemsCarryTheirPeriod)
{
    ShellFixture shell;
    const auto items = shell.delegate->menuItems(A);
    const auto& report = find(items, "Activity Report (PDF)");
    EXPECT_EQ(titles(report.submenu),
              (Titles{"Today…", "Yesterday…", "Last 7 Days…", "Last 30 Days…", "Everything Recorded…"}));
    // Index 2 is "Last 7 Days…", and the period travels inside the item, so perform needs nothing
    // but the item to log "report week".
    shell.delegate->perform(report.submenu[2]);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"report week"}));
}

// One action with its payload, and the blurred screens before and after it. The payload is a
// screen number held as uint32_t, or something else to see how it is refused.
struct ActionCase {
    const char* name;
    MenuAction action;
    QVariant represented;
    IDs blurredBefore;
    IDs blurredAfter;
};

class AppDelegateBlurActions : public ::testing::TestWithParam<ActionCase> {};

// Scope "own", pointer on A.
TEST_P(AppDelegateBlurActions, Table)
{
    const auto& c = GetParam();
    ShellFixture shell;
    shell.prefs.setBlurScope(BlurScope::own);
    shell.blur(c.blurredBefore);
    // Made by hand and not taken from menuItems, so that payloads the menu would not contain can
    // reach perform too.
    MenuItem item;
    item.action = c.action;
    item.represented = c.represented;
    shell.delegate->perform(item);
    EXPECT_EQ(shell.cover.blurred(), c.blurredAfter);
}

// A toggle without a usable screen falls back to every screen. In toggleWrongKind the text "B" is
// no screen number, so the targets are A and B; A is blurred, so the toggle shows and nothing
// stays blurred. toggleThisScreen has no such fallback and does nothing without a screen.
INSTANTIATE_TEST_SUITE_P(
    Table, AppDelegateBlurActions,
    ::testing::Values(ActionCase{"toggleOwnScreen", MenuAction::toggleBlur, QVariant::fromValue(B), {}, {B}},
                      ActionCase{"toggleShowsOwnScreen", MenuAction::toggleBlur, QVariant::fromValue(B), {A, B}, {A}},
                      // Without a screen the scope's targets for no screen: every screen.
                      ActionCase{"toggleNoScreen", MenuAction::toggleBlur, {}, {}, {A, B}},
                      ActionCase{"toggleWrongKind", MenuAction::toggleBlur, QVariant("B"), {A}, {}},
                      ActionCase{"thisScreen", MenuAction::toggleThisScreen, QVariant::fromValue(A), {}, {A}},
                      ActionCase{"thisScreenShows", MenuAction::toggleThisScreen, QVariant::fromValue(A), {A, B}, {B}},
                      ActionCase{"thisScreenNone", MenuAction::toggleThisScreen, {}, {}, {}},
                      ActionCase{"blurAll", MenuAction::blurAll, {}, {B}, {A, B}},
                      ActionCase{"showAll", MenuAction::showAll, {}, {A, B}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDelegateActions, PickReadsTheCaseNameAndIgnoresAnythingElse)
{
    ShellFixture shell;
    MenuItem pick;
    pick.action = MenuAction::pickScope;
    pick.represented = QStringLiteral("own");
    shell.delegate->perform(pick);
    EXPECT_EQ(shell.prefs.blurScope(), BlurScope::own);
    pick.represented = QStringLiteral("nonsense");
    shell.delegate->perform(pick);
    // A number is the wrong kind of payload. Like the unknown name before it, it must leave the
    // scope at the last good value.
    pick.represented = QVariant::fromValue(2u);
    shell.delegate->perform(pick);
    EXPECT_EQ(shell.prefs.blurScope(), BlurScope::own);

    pick.action = MenuAction::pickLook;
    pick.represented = QStringLiteral("solid");
    shell.delegate->perform(pick);
    EXPECT_EQ(shell.prefs.look(), Look::solid);
    // Names are matched with their exact case, so this one changes nothing and the look stays
    // solid.
    pick.represented = QStringLiteral("Dark");
    shell.delegate->perform(pick);
    EXPECT_EQ(shell.prefs.look(), Look::solid);

    pick.action = MenuAction::saveReport;
    // An unknown period must start no report at all, not one for some default period.
    pick.represented = QStringLiteral("fortnight");
    shell.delegate->perform(pick);
    EXPECT_TRUE(shell.calls.empty());
}

TEST(AppDelegateActions, WatchingOnWithoutCameraAccessOpensSettings)
{
    ShellFixture shell;
    shell.cameraDenied = true;
    MenuItem watch;
    watch.action = MenuAction::toggleWatch;
    // The setting is switched on even though the camera is denied. Opening the settings comes on
    // top of that and does not replace it.
    shell.delegate->perform(watch);
    EXPECT_TRUE(shell.prefs.watchOn());
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"settings"}));
    shell.delegate->perform(watch);
    EXPECT_FALSE(shell.prefs.watchOn());
    EXPECT_EQ(shell.calls.size(), 1u) << "switching off never opens settings";

    shell.cameraDenied = false;
    // Switching on again, now with access, adds no entry: it takes both switching on and the
    // denied camera to open the settings.
    shell.delegate->perform(watch);
    EXPECT_EQ(shell.calls.size(), 1u);
}

TEST(AppDelegateActions, TogglesFlipTheirSetting)
{
    ShellFixture shell;
    // Pairs each action with a reader for its setting. Comparing with the value read just before
    // makes the test independent of the defaults.
    for (auto [action, read] : std::vector<std::pair<MenuAction, std::function<bool()>>>{
             {MenuAction::toggleWink, [&] { return shell.prefs.watchWink(); }},
             {MenuAction::toggleButton, [&] { return shell.prefs.buttonOn(); }},
             {MenuAction::toggleEveryScreen, [&] { return shell.prefs.buttonEveryScreen(); }}}) {
        MenuItem item;
        item.action = action;
        const bool before = read();
        shell.delegate->perform(item);
        EXPECT_EQ(read(), !before);
    }
}

TEST(AppDelegateActions, QuitShowsEveryScreenFirst)
{
    ShellFixture shell;
    shell.blur({A, B});
    // Writes the cover's signal into the same log as the terminate call, which makes their order
    // comparable. Connected after the blur above, so that change is not logged.
    QObject::connect(&shell.cover, &Cover::changed, [&] { shell.calls.push_back("changed"); });
    MenuItem quit;
    quit.action = MenuAction::quit;
    shell.delegate->perform(quit);
    EXPECT_TRUE(shell.cover.blurred().empty());
    // One "changed" for two screens: they are shown in a single step, and the application ends
    // only after it.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"changed", "terminate"}));
}

TEST(AppDelegateMenu, QMenuMirrorsTheItems)
{
    ShellFixture shell;
    // Gives the menu at least one checked item, so the comparison of marks below is not made on
    // unchecked items alone.
    shell.prefs.setWatchOn(true);
    std::unique_ptr<QMenu> menu(shell.delegate->makeMenu(A));
    const auto items = shell.delegate->menuItems(A);
    const auto actions = menu->actions();
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(actions.size(), qsizetype(items.size()));
    EXPECT_EQ(actions[0]->text(), "Blur the Screen\tCtrl+Alt+Super+B");
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), items[size_t(i)].separator);
        EXPECT_EQ(actions[i]->isChecked(), items[size_t(i)].checked.value_or(false));
        EXPECT_EQ(actions[i]->menu() != nullptr, !items[size_t(i)].submenu.empty());
    }
    // Choosing an item runs its action, once the menu's event is done.
    actions[0]->trigger();
    // Nothing has happened yet: triggering only posts the work, and the posted events have to be
    // delivered before the cover changes.
    EXPECT_TRUE(shell.cover.blurred().empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shell.cover.blurred(), (IDs{A, B}));
    for (QAction* action : actions)
        if (action->text() == "Blur When Someone Looks")
            action->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(shell.prefs.watchOn());
}

// Returns null after recording the failure.
QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    ADD_FAILURE() << "no action " << title.toStdString();
    return nullptr;
}

// A click the way the window system delivers it: to the menu's window, which
// hands it on to the menu.
void click(QMenu& menu, QAction* action)
{
    const QPointF local = menu.actionGeometry(action).center();
    const QPointF global = menu.mapToGlobal(local);
    // A menu acts on the release, but it needs the press before it. The menu must already be on
    // screen, since the events go to its window.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event, so on the release no button is
        // held any more.
        QMouseEvent event(type, local, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Sent and not posted: the call returns when the handlers are done, so click ends exactly
        // when the menu's own code has finished.
        QCoreApplication::sendEvent(menu.windowHandle(), &event);
    }
}

TEST(AppDelegateMenu, AnItemThatOpensADialogLeavesTheMenuAliveUntilItsClickIsDone)
{
    ShellFixture shell;
    // A plain pointer on purpose: once popped up, the menu deletes itself after closing, and an
    // owner here would delete it twice.
    QMenu* menu = shell.delegate->makeMenu(A);
    StatusItem::popUp(menu);
    QAction* reportItem = actionTitled(*menu, "Activity Report (PDF)");
    ASSERT_TRUE(reportItem && reportItem->menu());
    // Opens the submenu, which must be visible before a click can be sent to its window.
    menu->setActiveAction(reportItem);
    QMenu* report = reportItem->menu();
    ASSERT_TRUE(report->isVisible());

    // The save dialog is modal: it runs an event loop of its own inside the item's action.
    int dialogs = 0;
    shell.onReport = [&] {
        QDialog dialog;
        // Closes the dialog from inside its own event loop; without it exec would not return.
        QTimer::singleShot(20, &dialog, &QDialog::reject);
        dialog.exec();
        ++dialogs;
    };
    bool clicking = false;
    bool deletedUnderTheClick = false;
    // Turns null when the menu is deleted, so the loop below can ask about it without touching
    // freed memory.
    QPointer<QMenu> alive(menu);
    // Notes whether the deletion fell between the two assignments around the click, which includes
    // any event loop run inside it.
    QObject::connect(menu, &QObject::destroyed, [&] { deletedUnderTheClick |= clicking; });
    clicking = true;
    click(*report, actionTitled(*report, "Today…"));
    clicking = false;
    // Waits until the menu is gone and the dialog has run. The limit of 100 rounds, each
    // processing events for about 10 ms, turns a menu that stays alive into a failed check and not
    // a hang.
    for (int i = 0; i < 100 && (alive || dialogs == 0); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside a running event loop processEvents leaves deleteLater requests waiting, so they
        // are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EXPECT_FALSE(deletedUnderTheClick) << "the code handling the click would run on a deleted menu";
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"report today"}));
    EXPECT_FALSE(alive) << "the menu goes once it closed";
}

TEST(AppDelegateMenu, ScreenOfAnItem)
{
    MenuItem item;
    EXPECT_EQ(AppDelegate::screen(item), std::nullopt);
    item.represented = QVariant::fromValue(uint32_t(7));
    EXPECT_EQ(AppDelegate::screen(item), 7u);
    // QVariant could convert this text to 7, but the kind of the stored value decides, so it is no
    // screen.
    item.represented = QStringLiteral("7");
    EXPECT_EQ(AppDelegate::screen(item), std::nullopt);
}

} // namespace
