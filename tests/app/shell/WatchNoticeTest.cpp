/*
 * Drives the shell through preference changes and watcher statuses and checks where a watching
 * problem is told: in the status item's note and tooltip for as long as it lasts, and in a desktop
 * notice once per switching on. Results are read from the status item and from shell.notices. The
 * status item is asked for only after applicationDidFinishLaunching.
 */
#include "ShellFixture.h"

#include "app/shell/menu/StatusItem.h"

#include <gtest/gtest.h>

namespace {

// The watcher's answer to "watchOn", as the real one gives it: the camera's
// outcome while on, "off" while off.
void answerWatchOn(ShellFixture& shell, WatchStatus whileOn)
{
    // whileOn is copied because the parameter is gone once this function returns, while the shell
    // is held by reference and must outlive the connection. Changes of other keys leave the
    // watcher's status alone.
    QObject::connect(&shell.prefs, &Prefs::changed, &shell.watcher, [&shell, whileOn](const QString& key) {
        if (key == QLatin1String("watchOn"))
            shell.watcher.setStatus(shell.prefs.watchOn() ? whileOn : WatchStatus::off());
    });
}

const QString noCameraText = WatchStatus::noCamera().text();

TEST(WatchNotice, WatchingWithoutACameraSaysSoInTheTooltipAndOnceOnTheDesktop)
{
    ShellFixture shell;
    answerWatchOn(shell, WatchStatus::noCamera());
    shell.delegate->applicationDidFinishLaunching();
    StatusItem& item = *shell.delegate->statusItem();
    ASSERT_EQ(item.watchNote(), "");

    shell.prefs.setWatchOn(true);
    EXPECT_EQ(item.watchNote(), "Not watching: " + noCameraText);
    EXPECT_TRUE(item.toolTip().endsWith("\nNot watching: " + noCameraText)) << item.toolTip().toStdString();
    EXPECT_EQ(shell.notices, std::vector<QString>{"Peeklid isn't watching: " + noCameraText});

    // A camera that keeps failing is retried; the user was told once.
    shell.watcher.setStatus(WatchStatus::starting());
    // A start in progress is no problem, so the note empties; the failure after it fills the note
    // again without adding a second notice.
    EXPECT_EQ(item.watchNote(), "");
    shell.watcher.setStatus(WatchStatus::failed("busy"));
    EXPECT_EQ(item.watchNote(), "Not watching: " + WatchStatus::failed("busy").text());
    EXPECT_EQ(shell.notices.size(), 1u);

    shell.prefs.setWatchOn(false);
    EXPECT_EQ(item.watchNote(), "");
    shell.prefs.setWatchOn(true);
    EXPECT_EQ(shell.notices.size(), 2u) << "turning it on again tells again";
}

// One outcome of switching watching on. With told set, both a note and one notice are expected;
// without it, neither.
struct OutcomeCase {
    const char* name;
    WatchStatus outcome;
    bool told;
};
// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the struct's bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class WatchNoticeOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(WatchNoticeOutcome, OnlyWatchingThatCannotRunIsTold)
{
    const auto& c = GetParam();
    ShellFixture shell;
    answerWatchOn(shell, c.outcome);
    shell.delegate->applicationDidFinishLaunching();
    shell.prefs.setWatchOn(true);
    EXPECT_EQ(shell.delegate->statusItem()->watchNote().isEmpty(), !c.told);
    EXPECT_EQ(shell.notices.size(), c.told ? 1u : 0u);
    // A camera that starts after all ends the wait: a later failure is the
    // tooltip's, not a notice's.
    shell.watcher.setStatus(WatchStatus::watching("Camera"));
    // The noCamera row stays at its one notice and the starting row at none, although watching is
    // still on when this failure arrives.
    shell.watcher.setStatus(WatchStatus::failed("unplugged"));
    EXPECT_EQ(shell.notices.size(), c.told ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, WatchNoticeOutcome,
                         ::testing::Values(OutcomeCase{"watching", WatchStatus::watching("Camera"), false},
                                           OutcomeCase{"starting", WatchStatus::starting(), false},
                                           OutcomeCase{"noCamera", WatchStatus::noCamera(), true},
                                           OutcomeCase{"noAccess", WatchStatus::noAccess(), true},
                                           OutcomeCase{"failed", WatchStatus::failed("busy"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WatchNotice, StartingWithWatchingOnAndNoCameraTells)
{
    ShellFixture shell;
    // Preference and status are both in place before launch and nothing changes afterwards, so the
    // note and the single notice cannot depend on a later change signal.
    shell.prefs.setWatchOn(true);
    shell.watcher.setStatus(WatchStatus::noCamera());
    shell.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(shell.delegate->statusItem()->watchNote(), "Not watching: " + noCameraText);
    EXPECT_EQ(shell.notices.size(), 1u);
}

} // namespace
