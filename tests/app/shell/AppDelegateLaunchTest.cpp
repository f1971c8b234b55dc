/*
 * Runs a delegate built by ShellFixture and judges it by three records: the fixture's ordered log
 * of calls, the set of blurred screens and the status item's symbol and text. The launch tests
 * call applicationDidFinishLaunching before anything else, because the status item and the
 * settings reactions they check are looked at only after it. The status tests at the end skip the
 * launch, so their log starts empty and holds nothing but the reaction to the click or reopen.
 */
#include "ShellFixture.h"

#include "app/shell/menu/StatusItem.h"

#include <gtest/gtest.h>

namespace {

using IDs = Cover::IDs;
using Calls = std::vector<std::string>;
constexpr uint32_t A = ShellFixture::A;
constexpr uint32_t B = ShellFixture::B;

TEST(AppDelegateLaunch, StartsTheComponentsInOrder)
{
    ShellFixture shell;
    shell.delegate->applicationDidFinishLaunching();
    // Compares the whole log, so an extra, lacking or swapped start step fails here.
    EXPECT_EQ(shell.calls, (Calls{"onlyCopy", "hush", "bubble", "hotKeys", "watcher"}));
    ASSERT_NE(shell.delegate->statusItem(), nullptr);
    EXPECT_EQ(shell.delegate->statusItem()->symbol(), "eye.slash");
    EXPECT_EQ(shell.delegate->statusItem()->description(), "Blur the screen");

    // The floating buttons get this delegate's menu for their screen.
    ASSERT_TRUE(shell.bubbleMenu);
    // The menu comes back as a raw pointer that this test owns and must delete.
    std::unique_ptr<QMenu> menu(shell.bubbleMenu(B));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().at(1)->text(), "Blur Only This Screen");
}

TEST(AppDelegateLaunch, StatusIconFollowsEveryCoverChange)
{
    ShellFixture shell;
    shell.delegate->applicationDidFinishLaunching();
    StatusItem& item = *shell.delegate->statusItem();
    shell.cover.show(IDs{B});
    EXPECT_EQ(item.symbol(), "eye");
    EXPECT_EQ(item.description(), "Show the screen");
    // B goes away while blurred: the cover announces it and the icon follows.
    shell.screens.setScreens({FakeScreens::make(A, {0, 0, 1920, 1080})});
    EXPECT_EQ(item.symbol(), "eye.slash");
}

TEST(AppDelegateLaunch, StoredShortcutsReloadTheHotKeysAndRedrawSettings)
{
    ShellFixture shell;
    shell.delegate->applicationDidFinishLaunching();
    // Drops the five launch entries, so the comparisons below see only what the setting changes
    // cause.
    shell.calls.clear();
    int redraws = 0;
    QObject::connect(&shell.prefs, &Prefs::changed, [&] { ++redraws; });
    shell.prefs.setShortcut(std::nullopt, ShortcutAction::all);
    EXPECT_EQ(shell.calls, (Calls{"hotKeys"}));
    EXPECT_EQ(redraws, 2) << "the store's own signal, then the one fired after the reload";
    shell.prefs.setWatchOn(true);
    // The log still has its single entry: a setting that is no shortcut must not reload the hot
    // keys.
    EXPECT_EQ(shell.calls, (Calls{"hotKeys"}));
}

struct FirstLaunchCase {
    const char* name;
    // Empty means the key was never stored, which is not the same input as a stored false, though
    // both lead to the question when installed.
    std::optional<bool> asked;
    bool installed;
    Calls calls;
    std::optional<bool> askedAfter;
};

class AppDelegateFirstLaunch : public ::testing::TestWithParam<FirstLaunchCase> {};

TEST_P(AppDelegateFirstLaunch, Table)
{
    const auto& c = GetParam();
    ShellFixture shell;
    if (c.asked)
        shell.defaults.set("loginAsked", *c.asked);
    // The stored answer and this flag must be set before the launch call, which decides on them.
    shell.runsInstalled = c.installed;
    shell.delegate->applicationDidFinishLaunching();
    // Skips the five start entries pinned by StartsTheComponentsInOrder. The offset must change
    // together with that list.
    const Calls tail(shell.calls.begin() + 5, shell.calls.end());
    EXPECT_EQ(tail, c.calls);
    const auto asked = shell.defaults.object("loginAsked");
    // Keeps an absent key apart from a stored false, so the buildFolderWaits row proves that
    // nothing was written.
    EXPECT_EQ(asked ? std::optional<bool>(asked->toBool()) : std::nullopt, c.askedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppDelegateFirstLaunch,
    ::testing::Values(FirstLaunchCase{"installed", std::nullopt, true, {"login on", "settings"}, true},
                      FirstLaunchCase{"buildFolderWaits", std::nullopt, false, {}, std::nullopt},
                      FirstLaunchCase{"askedFalse", false, true, {"login on", "settings"}, true},
                      FirstLaunchCase{"alreadyAsked", true, true, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDelegateStatus, LeftClickTogglesTheScreenUnderThePointer)
{
    ShellFixture shell;
    shell.prefs.setBlurScope(BlurScope::own);
    // x 2000 lies beyond a first screen 1920 wide, so the click belongs to B.
    shell.screens.setPointer({2000, 10});
    shell.delegate->statusClicked(false);
    EXPECT_EQ(shell.cover.blurred(), (IDs{B}));
    shell.delegate->statusClicked(false);
    EXPECT_TRUE(shell.cover.blurred().empty());
}

TEST(AppDelegateStatus, ContextClickOpensTheMenuForTheScreenUnderThePointer)
{
    ShellFixture shell;
    shell.blur({A});
    shell.screens.setPointer({-50, -50}); // on no screen
    shell.delegate->statusClicked(true);
    ASSERT_EQ(shell.calls, (Calls{"menu"}));
    // In a QMenu text the part after the tab is shown as the shortcut.
    EXPECT_EQ(shell.openedMenu->actions().at(0)->text(), "Show the Screen\tCtrl+Alt+Super+B");
    EXPECT_EQ(shell.openedMenu->actions().at(1)->text(), "Blur All Screens\tCtrl+Alt+Super+A")
        << "no this-screen item without a screen";
    EXPECT_EQ(shell.cover.blurred(), (IDs{A})) << "opening the menu blurs nothing";
}

TEST(AppDelegateStatus, ReopenShowsSettings)
{
    ShellFixture shell;
    shell.delegate->reopen();
    EXPECT_EQ(shell.calls, (Calls{"settings"}));
}

} // namespace
