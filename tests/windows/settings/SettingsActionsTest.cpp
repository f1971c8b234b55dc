// Every control writes its setting on the user's action, one key per action,
// and shows what the settings store holds, also after a change made elsewhere.
#include "SettingsFixture.h"

#include "windows/settings/sections/BlurSection.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/rows/PickerRow.h"
#include "windows/settings/rows/ShortcutRow.h"
#include "windows/settings/rows/SliderRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Works the settings window's controls as a user would and compares three things: the keys
// written, the values stored and what the controls show. The largest group is a table in which
// each ActionCase holds an action, the keys it must write and a check on the store; one test body
// runs them all. SettingsWorld lists a key in `writes` each time the store reports a change, so
// tests clear that list after opening the window and before acting. The remaining tests go the
// other way, from store to controls, or check ranges, rounding and which rows are enabled.
struct ActionCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(SettingsWorld&)> act;
    // The complete list of keys expected, in order; a key written twice or an additional key fails
    // the case.
    QStringList written;
    // Looks at the value in the store, because the list of keys alone would not show that the
    // right value was written.
    std::function<bool(const Prefs&)> stored;
};

void click(SettingsWorld& w, const QString& row) { w.get<CheckRow>(row).box()->click(); }

// Goes through pick(), which also emits activated(): setCurrentIndex() alone does not send that
// signal, as Qt keeps it for choices made by the user.
void choose(SettingsWorld& w, const QString& picker, int index) { pick(*w.get<PickerRow>(picker).list(), index); }

void slide(SettingsWorld& w, const QString& row)
{
    // Moves the slider by one page step through Qt's own action handling, so the slider's limits
    // and signals apply as they do for a key press or a click in the groove.
    w.get<SliderRow>(row).slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

class UserAction : public ::testing::TestWithParam<ActionCase> {};

// Runs once per table row, each time with a new world, so no case sees what another one stored.
TEST_P(UserAction, WritesItsKeyOnce)
{
    const auto& c = GetParam();
    // Everything shown: the chosen scope, two cameras, an external camera and two screens.
    SettingsWorld w(twoScreens(), {{"blurScope", "chosen"}, {"chosenScreens", QJsonArray{2}}});
    // With these two cameras the camera list has the automatic choice at index 0, cam-a at 1 and
    // cam-b at 2, which the camera cases rely on.
    w.watcher.setCameras({{"cam-a", "Desk Camera", false}, {"cam-b", "Room Camera", false}});
    w.watcher.setCameraIsBuiltIn(false);
    w.open();
    // Drops whatever was written while the window opened, leaving only the keys of the action
    // itself.
    w.writes.clear();

    c.act(w);

    EXPECT_EQ(w.writes, c.written);
    EXPECT_TRUE(c.stored(w.world.prefs));
}

// The expected values depend on the starting ones. A click flips a box, so the cases that expect a
// setting to be off afterwards need it to be on at the start, while watchOn starts off and ends
// on. Changing a default in the store means changing its case here. The function at the end names
// each test after its case, as in Controls/UserAction.WritesItsKeyOnce/strength.
INSTANTIATE_TEST_SUITE_P(
    Controls, UserAction,
    ::testing::Values(ActionCase{"strength",
                                 [](SettingsWorld& w) { slide(w, "strength"); },
                                 {"strength"},
                                 [](const Prefs& p) { return p.strength() == 80; }},
                      ActionCase{"look",
                                 [](SettingsWorld& w) { choose(w, "style", 3); },
                                 {"style"},
                                 [](const Prefs& p) { return p.look() == Look::solid; }},
                      ActionCase{"animations",
                                 [](SettingsWorld& w) { click(w, "animations"); },
                                 {"animations"},
                                 [](const Prefs& p) { return !p.animations(); }},
                      ActionCase{"muteSound",
                                 [](SettingsWorld& w) { click(w, "muteSound"); },
                                 {"muteSound"},
                                 [](const Prefs& p) { return !p.muteSound(); }},
                      ActionCase{"pauseMedia",
                                 [](SettingsWorld& w) { click(w, "pauseMedia"); },
                                 {"pauseMedia"},
                                 [](const Prefs& p) { return !p.pauseMedia(); }},
                      ActionCase{"resumeMedia",
                                 [](SettingsWorld& w) { click(w, "resumeMedia"); },
                                 {"resumeMedia"},
                                 [](const Prefs& p) { return !p.resumeMedia(); }},
                      ActionCase{"watchOn",
                                 [](SettingsWorld& w) { click(w, "watchOn"); },
                                 {"watchOn"},
                                 [](const Prefs& p) { return p.watchOn(); }},
                      ActionCase{"watchSensitivity",
                                 [](SettingsWorld& w) { choose(w, "watchSensitivity", 2); },
                                 {"watchSensitivity"},
                                 [](const Prefs& p) { return p.watchSensitivity() == WatchSensitivity::strict; }},
                      ActionCase{"watchShowAgain",
                                 [](SettingsWorld& w) { click(w, "watchShowAgain"); },
                                 {"watchShowAgain"},
                                 [](const Prefs& p) { return !p.watchShowAgain(); }},
                      ActionCase{"watchWink",
                                 [](SettingsWorld& w) { click(w, "watchWink"); },
                                 {"watchWink"},
                                 [](const Prefs& p) { return !p.watchWink(); }},
                      ActionCase{"watchCamera",
                                 [](SettingsWorld& w) { choose(w, "watchCamera", 2); },
                                 {"watchCamera"},
                                 [](const Prefs& p) { return p.watchCamera() == "cam-b"; }},
                      ActionCase{"watchCameraAutomatic",
                                 [](SettingsWorld& w) { choose(w, "watchCamera", 0); },
                                 {"watchCamera"},
                                 [](const Prefs& p) { return p.watchCamera().isEmpty(); }},
                      ActionCase{"watchCameraScreen",
                                 [](SettingsWorld& w) { choose(w, "watchCameraScreen", 2); },
                                 {"watchCameraScreen"},
                                 [](const Prefs& p) { return p.watchCameraScreen() == 2u; }},
                      ActionCase{"blurScopeOwn",
                                 [](SettingsWorld& w) { w.get<QRadioButton>("blurScope.own").click(); },
                                 {"blurScope"},
                                 [](const Prefs& p) { return p.blurScope() == BlurScope::own; }},
                      ActionCase{"chosenScreen",
                                 [](SettingsWorld& w) { w.get<QCheckBox>("chosenScreen.1").click(); },
                                 {"chosenScreens"},
                                 [](const Prefs& p) {
                                     // The world starts with screen 2 chosen, and ticking screen 1
                                     // adds it at the end. The list keeps the order of choosing,
                                     // so a sorted {1, 2} would fail.
                                     return p.chosenScreens() == std::vector<uint32_t>{2, 1};
                                 }},
                      ActionCase{"buttonOn",
                                 [](SettingsWorld& w) { click(w, "buttonOn"); },
                                 {"buttonOn"},
                                 [](const Prefs& p) { return !p.buttonOn(); }},
                      ActionCase{"buttonEveryScreen",
                                 [](SettingsWorld& w) { click(w, "buttonEveryScreen"); },
                                 {"buttonEveryScreen"},
                                 [](const Prefs& p) { return !p.buttonEveryScreen(); }},
                      ActionCase{"buttonSize",
                                 [](SettingsWorld& w) { choose(w, "buttonSize", 2); },
                                 {"buttonSize"},
                                 [](const Prefs& p) { return p.buttonSize() == 2; }},
                      ActionCase{"idleOpacity",
                                 [](SettingsWorld& w) { slide(w, "idleOpacity"); },
                                 {"idleOpacity"},
                                 [](const Prefs& p) { return p.idleOpacity() == 70; }},
                      ActionCase{
                          "removeShortcut",
                          [](SettingsWorld& w) { w.get<ShortcutRow>("shortcut.toggle").removeButton()->click(); },
                          {"shortcuts"},
                          [](const Prefs& p) { return !p.shortcut(ShortcutAction::toggle); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test beside the table: the table's tests run under Controls/UserAction, so the two
// groups do not clash.
TEST(UserAction, ChoosingScreensIChooseFirstPicksAScreen)
{
    // With no chosen screen connected, the scope brings its own pick: the screen under the pointer.
    SettingsWorld w;
    // x = 2000 lies on the right-hand screen, which has id 2 and spans 1920 to 3199. The primary
    // screen would be the wrong answer here.
    w.world.screens.setPointer({2000, 10});
    w.open();
    w.writes.clear();

    w.get<QRadioButton>("blurScope.chosen").click();

    // The order matters: the pick is stored before the scope, so whoever hears of the new scope
    // already finds a chosen screen.
    EXPECT_EQ(w.writes, QStringList({"chosenScreens", "blurScope"}));
    EXPECT_EQ(w.world.prefs.chosenScreens(), std::vector<uint32_t>{2});
    EXPECT_TRUE(w.shown("chosenScreens"));
    EXPECT_TRUE(w.get<QCheckBox>("chosenScreen.2").isChecked());
}

TEST(UserAction, BlurAllScreensNowBlursTheRestAndWritesNothing)
{
    SettingsWorld w;
    // Screen 1 is blurred beforehand, so the button has only screen 2 left to add and must keep
    // the first one covered.
    w.world.cover.show(Cover::IDs{1});
    w.open();
    w.writes.clear();

    w.get<QPushButton>("blurAllNow").click();

    EXPECT_EQ(w.world.cover.blurred(), (Cover::IDs{1, 2}));
    // Blurring is a state of the cover and not a setting, so the store must stay untouched.
    EXPECT_TRUE(w.writes.isEmpty());
}

TEST(UserAction, OpenAtLoginSwitchesTheLoginItemOnly)
{
    SettingsWorld w;
    w.open();
    w.writes.clear();

    w.get<CheckRow>("openAtLogin").box()->click();

    // The list is not cleared after opening, so this also shows that opening the window passed
    // nothing on to the login item.
    EXPECT_EQ(w.loginSets, std::vector<bool>{true});
    EXPECT_TRUE(w.writes.isEmpty());
}

// Guards against an echo: a control that is updated from the store must not take its own update
// for a user's action and write it again.
TEST(Refresh, ChangesMadeElsewhereShowWithoutBeingWrittenBack)
{
    SettingsWorld w;
    w.open();
    w.writes.clear();

    // As the menu or a link would.
    w.world.prefs.setLook(Look::clear);
    w.world.prefs.setMuteSound(false);
    w.world.prefs.setIdleOpacity(85);

    // One entry for each of the three changes, in the order they were made; a control writing back
    // a different value would add another.
    EXPECT_EQ(w.writes, QStringList({"style", "muteSound", "idleOpacity"}));
    EXPECT_EQ(w.get<PickerRow>("style").list()->currentText(), "Blur only");
    EXPECT_FALSE(w.get<CheckRow>("muteSound").box()->isChecked());
    EXPECT_EQ(w.get<SliderRow>("idleOpacity").valueText()->text(), "85%");
}

// One row of the table: a stored strength, the text beside the slider and the caption below it.
struct StrengthCase {
    int strength;
    const char* value;
    const char* note;
};

class StrengthText : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(StrengthText, ValueAndCaption)
{
    SettingsWorld w;
    w.open();
    // Set in the store and not by the slider, so the test can use exact values such as 101
    // whatever the slider's steps are.
    w.world.prefs.setStrength(GetParam().strength);

    EXPECT_EQ(w.get<SliderRow>("strength").valueText()->text(), GetParam().value);
    EXPECT_EQ(w.get<Caption>("strengthNote").text(), GetParam().note);
}

// 100 and 101 lie on either side of the change from one layer to several: a single point above 100
// already gives 2 layers. 150 and 200 check that the number goes on rising, to 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, StrengthText,
    ::testing::Values(
        StrengthCase{100, "100%", "Up to 100 %: one layer of blur, stronger as the slider goes up."},
        StrengthCase{101, "101%", "Extra strong: 2 layers of blur on each screen (uses more graphics power)."},
        StrengthCase{150, "150%", "Extra strong: 3 layers of blur on each screen (uses more graphics power)."},
        StrengthCase{200, "200%", "Extra strong: 4 layers of blur on each screen (uses more graphics power)."}));

TEST(Strength, SliderValuesBecomeWholeSettingsHalvesAwayFromZero)
{
    // This value tells the rounding rules apart: rounding halves to the even number would give 70.
    EXPECT_EQ(SliderRow::whole(70.5), 71);
    // Cutting off the fraction would give 69 here.
    EXPECT_EQ(SliderRow::whole(69.5), 70);
    EXPECT_EQ(SliderRow::whole(70.4), 70);
}

TEST(Strength, SliderOffersTenToTwoHundredOnly)
{
    SettingsWorld w;
    // get() opens the window on its first call, so no separate open() is needed.
    QSlider& slider = *w.get<SliderRow>("strength").slider();

    slider.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(w.world.prefs.strength(), 10);
    slider.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.world.prefs.strength(), 200);
    // One step beyond the top: the slider holds its value at the maximum, and the setting stays at
    // 200.
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.world.prefs.strength(), 200);
}

TEST(Opacity, SliderMovesInStepsOfFive)
{
    SettingsWorld w;
    QSlider& slider = *w.get<SliderRow>("idleOpacity").slider();
    slider.triggerAction(QAbstractSlider::SliderToMinimum);
    QStringList shown;
    // The first step shows 25%, so the minimum is 20%; sixteen steps of 5 then lead to 20 + 80 =
    // 100, exactly the top of the range.
    for (int i = 0; i < 16; ++i) {
        slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        shown << w.get<SliderRow>("idleOpacity").valueText()->text();
    }
    EXPECT_EQ(shown.first(), "25%");
    EXPECT_EQ(shown.last(), "100%");
    EXPECT_EQ(w.world.prefs.idleOpacity(), 100);
}

TEST(Enabling, PlayItAgainFollowsPauseAndKeepsItsValue)
{
    // Stored as off, the opposite of the default, so a row that fell back to its default when
    // disabled or enabled again would be noticed.
    SettingsWorld w(twoScreens(), {{"resumeMedia", false}});
    CheckRow& resume = w.get<CheckRow>("resumeMedia");
    CheckRow& pause = w.get<CheckRow>("pauseMedia");
    // Makes sure that pausing is on at the start; otherwise the two clicks below would run in the
    // opposite order.
    ASSERT_TRUE(resume.isEnabled());

    pause.box()->click();
    EXPECT_FALSE(resume.isEnabled());
    EXPECT_FALSE(resume.box()->isChecked());

    pause.box()->click();
    EXPECT_TRUE(resume.isEnabled());
    EXPECT_FALSE(resume.box()->isChecked());
    // The box and the store are checked separately, as a box could look right while the stored
    // value had changed.
    EXPECT_FALSE(w.world.prefs.resumeMedia());
}

TEST(Enabling, FloatingButtonControlsFollowShowTheButton)
{
    // Size and opacity are stored along with the button being off, so the test can tell that
    // disabled rows still show their own values and not blanks or defaults.
    SettingsWorld w(twoScreens(), {{"buttonOn", false}, {"buttonSize", 2}, {"idleOpacity", 45}});
    // Looked up as QWidget because the three rows are of different types: a check box, a list and
    // a slider.
    for (const char* name : {"buttonEveryScreen", "buttonSize", "idleOpacity"})
        EXPECT_FALSE(w.get<QWidget>(name).isEnabled()) << name;
    EXPECT_EQ(w.get<PickerRow>("buttonSize").list()->currentText(), "Large");
    EXPECT_EQ(w.get<SliderRow>("idleOpacity").valueText()->text(), "45%");

    // Only the main switch is clicked; the rows that depend on it have to become enabled without
    // the window being reopened.
    w.get<CheckRow>("buttonOn").box()->click();
    for (const char* name : {"buttonEveryScreen", "buttonSize", "idleOpacity"})
        EXPECT_TRUE(w.get<QWidget>(name).isEnabled()) << name;
}

} // namespace
