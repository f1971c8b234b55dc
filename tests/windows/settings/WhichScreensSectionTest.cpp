// "Which screens": the chosen screens keep at least one connected screen,
// the footer tells what the scope does, and the list follows the screens.
#include "SettingsFixture.h"

#include "windows/settings/rows/Caption.h"
#include "windows/settings/ScreensModel.h"
#include "windows/settings/sections/WhichScreensSection.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Widened to qint64 because QJsonValue has no constructor for a 32-bit unsigned value. Each id
// fits without loss.
QJsonArray ids(const std::vector<uint32_t>& list)
{
    QJsonArray array;
    for (uint32_t id : list)
        array.append(qint64(id));
    return array;
}

// One click on the box of `screen`, starting from the `chosen` ids. `after` is the stored list in
// order, and `written` tells whether the click may reach the preferences at all.
struct TickCase {
    const char* name;
    std::vector<uint32_t> chosen;
    uint32_t screen;
    std::vector<uint32_t> after;
    bool written;
};

class Tick : public ::testing::TestWithParam<TickCase> {};

TEST_P(Tick, KeepsAConnectedScreenChosen)
{
    const auto& c = GetParam();
    SettingsWorld w(twoScreens(), {{"blurScope", "chosen"}, {"chosenScreens", ids(c.chosen)}});
    // The same box is read again after the click, so a click must not rebuild the list and destroy
    // it. get() comes before writes.clear(), which keeps writes made while the window is built out
    // of the count.
    QCheckBox& box = w.get<QCheckBox>(QStringLiteral("chosenScreen.%1").arg(c.screen));
    w.writes.clear();

    box.click();

    EXPECT_EQ(w.world.prefs.chosenScreens(), c.after);
    // A refused click must write nothing, not even the same list again.
    EXPECT_EQ(w.writes, c.written ? QStringList{"chosenScreens"} : QStringList{});
    // The box shows what is stored, also when the click was refused.
    EXPECT_EQ(box.isChecked(), std::find(c.after.begin(), c.after.end(), c.screen) != c.after.end());
}

// Id 9 is not connected. Unticking 2 in {2, 9} would leave only 9, so it is refused just like
// unticking the only one. In {1, 2} screen 1 remains, so 2 may go. A new tick goes to the end: {2}
// becomes {2, 1}.
INSTANTIATE_TEST_SUITE_P(Table, Tick,
                         ::testing::Values(TickCase{"untickTheOnlyOne", {2}, 2, {2}, false},
                                           TickCase{"untickTheLastConnected", {2, 9}, 2, {2, 9}, false},
                                           TickCase{"untickOneOfTwo", {1, 2}, 2, {1}, true},
                                           TickCase{"tickAppendsInClickOrder", {2}, 1, {2, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// `note` is the part of the footer that changes with the scope. The test adds the sentence common
// to all scopes.
struct NoteCase {
    const char* scope;
    std::vector<uint32_t> chosen;
    const char* note;
};

class ScopeNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ScopeNote, Footer)
{
    // Starts with a space because it is joined straight onto the note.
    const QString common =
        QStringLiteral(" Whatever you pick here, right-click a button for Blur Only This Screen and Blur All Screens.");
    SettingsWorld w(twoScreens(), {{"blurScope", GetParam().scope}, {"chosenScreens", ids(GetParam().chosen)}});
    EXPECT_EQ(w.get<WhichScreensSection>("whichScreens").footer()->text(), GetParam().note + common);
}

// The chosen ids are turned into names of connected screens: 2 gives "Right", and 9 matches none,
// so the footer says "none".
INSTANTIATE_TEST_SUITE_P(
    Table, ScopeNote,
    ::testing::Values(
        NoteCase{"all", {}, "Every button, the tray icon and Ctrl+Alt+Super+B blur all your screens at once."},
        NoteCase{"own",
                 {},
                 "Each screen's button blurs just that screen. The tray icon and Ctrl+Alt+Super+B blur the "
                 "screen the pointer is on."},
        NoteCase{"chosen", {2}, "Every button, the tray icon and Ctrl+Alt+Super+B blur only: Right."},
        // Listed in screen order, not in the order they were ticked.
        NoteCase{"chosen", {2, 1}, "Every button, the tray icon and Ctrl+Alt+Super+B blur only: Left and Right."},
        NoteCase{"chosen", {9}, "Every button, the tray icon and Ctrl+Alt+Super+B blur only: none."}));

TEST(ScreensList, FollowsScreensAsTheyComeAndGo)
{
    SettingsWorld w(twoScreens(), {{"blurScope", "chosen"}, {"chosenScreens", ids({2})}});
    // The first screen in the list is the primary one, and its label gets "with the tray".
    EXPECT_EQ(w.get<QCheckBox>("chosenScreen.1").text(), QStringLiteral("Left (1920\u00D71080, with the tray)"));
    EXPECT_EQ(w.get<QCheckBox>("chosenScreen.2").text(), QStringLiteral("Right (1280\u00D7800)"));

    // Right goes: it stays chosen but is no longer listed or named.
    w.world.screens.setScreens({twoScreens()[0]});
    // Looked up with findChild(), which returns null for a missing box, because absence is the
    // expected result here.
    EXPECT_EQ(w.open().findChild<QCheckBox*>("chosenScreen.2"), nullptr);
    EXPECT_EQ(w.world.prefs.chosenScreens(), std::vector<uint32_t>{2});
    EXPECT_TRUE(w.get<WhichScreensSection>("whichScreens").footer()->text().contains("blur only: none."));

    // It comes back, now as the primary screen.
    w.world.screens.setScreens({twoScreens()[1], twoScreens()[0]});
    // The box is fetched anew, since the earlier one went away with its screen. Its tick comes
    // from the id kept in the preferences, and the tray text has moved from Left to Right with the
    // new order.
    EXPECT_EQ(w.get<QCheckBox>("chosenScreen.2").text(), QStringLiteral("Right (1280\u00D7800, with the tray)"));
    EXPECT_TRUE(w.get<QCheckBox>("chosenScreen.2").isChecked());
    EXPECT_EQ(w.get<QCheckBox>("chosenScreen.1").text(), QStringLiteral("Left (1920\u00D71080)"));
}

TEST(ScreensList, ShownOnlyForScreensIChoose)
{
    SettingsWorld w;
    EXPECT_FALSE(w.shown("chosenScreens"));
    EXPECT_TRUE(w.get<QRadioButton>("blurScope.all").isChecked());
    // Set through the preferences with the window already built, so the radio button and the list
    // must both follow without a click.
    w.world.prefs.choose(BlurScope::chosen);
    EXPECT_TRUE(w.shown("chosenScreens"));
    EXPECT_TRUE(w.get<QRadioButton>("blurScope.chosen").isChecked());
}

} // namespace
