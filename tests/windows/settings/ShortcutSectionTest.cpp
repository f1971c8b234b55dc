// The shortcut rows: what each shows, recording from its button, removing
// and putting the default back, a shortcut another application holds, and
// the recorder's messages under the rows.
#include "SettingsFixture.h"

#include "app/shortcuts/ShortcutRecorder.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/ShortcutRow.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// In Shortcut's own flag names these are control, option and command. A stored key with all three
// reads "Ctrl+Alt+Super+" on a button, so option shows as Alt and command as Super.
constexpr uint32_t kSuper = Shortcut::control | Shortcut::option | Shortcut::command;

// What a row shows: its button's text, which trailing button, and its note.
struct RowLook {
    QString button;
    bool remove;
    bool byDefault;
    QString note;
    // Defaulted so that an expected look can leave it out. Such a look still demands a dimmed
    // note, so it fails if the row is flagged red.
    Caption::Tone tone = Caption::Tone::dimmed;
    bool operator==(const RowLook&) const = default;
};

// GoogleTest prints both looks with this when a comparison fails. A button that is hidden leaves
// no bracket in the output.
std::ostream& operator<<(std::ostream& out, const RowLook& look)
{
    return out << look.button.toStdString() << (look.remove ? " [remove]" : "") << (look.byDefault ? " [default]" : "")
               << " / " << look.note.toStdString() << " tone " << int(look.tone);
}

// isVisibleTo() asks whether a button would show if the window were shown, so the result depends
// on what the row hides and not on whether the window is on screen.
RowLook lookOf(SettingsWorld& w, ShortcutAction action)
{
    auto& row = w.get<ShortcutRow>("shortcut." + ShortcutActionInfo::name(action));
    return {row.recordButton()->text(), row.removeButton()->isVisibleTo(&w.open()),
            row.defaultButton()->isVisibleTo(&w.open()), row.note()->text(), row.note()->tone()};
}

ShortcutRow& row(SettingsWorld& w, ShortcutAction action)
{
    return w.get<ShortcutRow>("shortcut." + ShortcutActionInfo::name(action));
}

// A hidden caption counts as no message, even if it still holds an earlier text.
QString message(SettingsWorld& w)
{
    const Caption& caption = w.get<Caption>("shortcutMessage");
    return caption.isVisibleTo(&w.open()) ? caption.text() : QString();
}

TEST(ShortcutRows, ShowTheStoredShortcutsAndTheirButtons)
{
    SettingsWorld w;
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle),
              (RowLook{"Ctrl+Alt+Super+B", true, false, "Follows Settings \u203A Which screens"}));
    EXPECT_EQ(lookOf(w, ShortcutAction::all),
              (RowLook{"Ctrl+Alt+Super+A", true, false, "Every screen at once, whatever Which screens says"}));
    // Having no shortcut is not enough to bring up the default button: this_ and showAll start
    // without one and offer nothing, while toggle offers its default once its shortcut is removed.
    EXPECT_EQ(lookOf(w, ShortcutAction::this_), (RowLook{"Record", false, false, "Only the screen the pointer is on"}));
    EXPECT_EQ(lookOf(w, ShortcutAction::showAll), (RowLook{"Record", false, false, "Brings every screen back"}));
    EXPECT_EQ(message(w), "");
}

TEST(ShortcutRows, RemoveThenPutTheDefaultBack)
{
    SettingsWorld w;
    row(w, ShortcutAction::toggle).removeButton()->click();
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle),
              (RowLook{"Record", false, true, "Follows Settings \u203A Which screens"}));
    EXPECT_EQ(row(w, ShortcutAction::toggle).defaultButton()->toolTip(), "Back to Ctrl+Alt+Super+B");
    // Entry 1 leaves the grabbed keys when toggle's shortcut is removed and returns with the
    // default. The test calls no reload, so the grabs have to follow the change by themselves.
    EXPECT_TRUE(w.world.globalKeys.grabbed().count(1) == 0);

    row(w, ShortcutAction::toggle).defaultButton()->click();
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle).button, "Ctrl+Alt+Super+B");
    // The label alone could be right while the stored value is not, so the preference is compared
    // as well, key code and modifiers together.
    EXPECT_EQ(w.world.prefs.shortcut(ShortcutAction::toggle), (Shortcut{keys::b, kSuper}));
    EXPECT_TRUE(w.world.globalKeys.grabbed().count(1) == 1);
}

TEST(ShortcutRows, RecordingShowsOnItsRowAndItsButtonCancels)
{
    SettingsWorld w;
    row(w, ShortcutAction::toggle).recordButton()->click();
    // While a row records, its remove button is hidden although toggle still has a stored
    // shortcut. The note keeps its usual text.
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle),
              (RowLook{"Type shortcut\u2026", false, false, "Follows Settings \u203A Which screens"}));
    EXPECT_TRUE(w.hotKeys.suspended());

    // Another row takes over the recording; the first shows its shortcut again.
    row(w, ShortcutAction::this_).recordButton()->click();
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle).button, "Ctrl+Alt+Super+B");
    EXPECT_EQ(lookOf(w, ShortcutAction::this_).button, "Type shortcut\u2026");

    // A second click on the recording row cancels. Nothing was stored for this_, so its button
    // goes back to "Record", and the suspended hot keys come back with the end of the recording.
    row(w, ShortcutAction::this_).recordButton()->click();
    EXPECT_EQ(lookOf(w, ShortcutAction::this_), (RowLook{"Record", false, false, "Only the screen the pointer is on"}));
    EXPECT_FALSE(w.open().recorder().recording());
    EXPECT_FALSE(w.hotKeys.suspended());
}

// One key press and its outcome. The press carries Qt's key and modifiers plus a separate keyCode
// from keys::, the same set of codes that a stored Shortcut uses.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    uint32_t keyCode;
    QString button; // the toggle row's button afterwards
    QString message;
    int beeps;
};

class RecordKeys : public ::testing::TestWithParam<KeyCase> {};

// Each case gets a new world, so toggle starts from Ctrl+Alt+Super+B and the beeps count from this
// one press.
TEST_P(RecordKeys, OnTheToggleRow)
{
    const auto& c = GetParam();
    SettingsWorld w;
    row(w, ShortcutAction::toggle).recordButton()->click();

    // The press goes to the window, not to the row's button, so the recorder has to pick it up
    // there for whichever row is recording.
    press(w.open(), c.key, c.modifiers, c.keyCode);

    EXPECT_EQ(lookOf(w, ShortcutAction::toggle).button, c.button);
    EXPECT_EQ(message(w), c.message);
    // Checked in the cases without a message too: the caption is red from the start, whether or
    // not it is visible.
    EXPECT_EQ(w.get<Caption>("shortcutMessage").tone(), Caption::Tone::red);
    EXPECT_EQ(w.beeps, c.beeps);
}

// Shift+Q is refused because Shift does not count as one of the needed modifiers. Ctrl+Alt+Super+A
// is refused because the all action holds it. Escape and Backspace are accepted without modifiers:
// Escape brings the stored shortcut back and Backspace clears it.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordKeys,
    ::testing::Values(KeyCase{"accepted", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, keys::q, "Ctrl+Alt+Q", "",
                              0},
                      KeyCase{"shiftAloneRefused", Qt::Key_Q, Qt::ShiftModifier, keys::q, "Type shortcut\u2026",
                              "Hold Super, Ctrl or Alt with the key.", 1},
                      KeyCase{"takenByAnotherAction", Qt::Key_A,
                              Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, keys::a, "Type shortcut\u2026",
                              "Ctrl+Alt+Super+A is already used for \u201C"
                              "Blur or show all screens\u201D.",
                              1},
                      KeyCase{"escapeCancels", Qt::Key_Escape, Qt::NoModifier, keys::escape, "Ctrl+Alt+Super+B", "", 0},
                      KeyCase{"backspaceRemoves", Qt::Key_Backspace, Qt::NoModifier, keys::backspace, "Record", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortcutRows, TheMessageGoesWithTheNextRecordingOrARemove)
{
    SettingsWorld w;
    row(w, ShortcutAction::toggle).recordButton()->click();
    // A bare Q is refused and the recording goes on, so the next click on this row's button
    // cancels instead of starting anew.
    press(w.open(), Qt::Key_Q, Qt::NoModifier, keys::q);
    ASSERT_EQ(message(w), "Hold Super, Ctrl or Alt with the key.");

    // Cancelling keeps it; removing a shortcut takes it away.
    row(w, ShortcutAction::toggle).recordButton()->click();
    EXPECT_EQ(message(w), "Hold Super, Ctrl or Alt with the key.");
    row(w, ShortcutAction::all).removeButton()->click();
    EXPECT_EQ(message(w), "");

    row(w, ShortcutAction::toggle).recordButton()->click();
    press(w.open(), Qt::Key_Q, Qt::NoModifier, keys::q);
    // Toggle is still recording with its message up. Starting on another row both takes over the
    // recording and clears the message.
    row(w, ShortcutAction::this_).recordButton()->click();
    EXPECT_EQ(message(w), "");
}

TEST(ShortcutRows, AShortcutAnotherAppHoldsIsFlagged)
{
    SettingsWorld w;
    // The hold has to be in place before reload(), so that grabbing the shortcut of all fails
    // there. GlobalKeys has its own flag names, and these three match Ctrl+Alt+Super+A.
    w.world.globalKeys.holdElsewhere({keys::a, GlobalKeys::control | GlobalKeys::alt | GlobalKeys::super});
    w.hotKeys.reload();
    w.open();

    EXPECT_EQ(lookOf(w, ShortcutAction::all).note, "In use by another app: pick other keys");
    EXPECT_EQ(lookOf(w, ShortcutAction::all).tone, Caption::Tone::red);
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle).tone, Caption::Tone::dimmed);

    // Without a shortcut there is nothing to warn about.
    row(w, ShortcutAction::all).removeButton()->click();
    EXPECT_EQ(lookOf(w, ShortcutAction::all).note, "Every screen at once, whatever Which screens says");

    // Other keys clear the warning as soon as the hot keys take them.
    row(w, ShortcutAction::all).recordButton()->click();
    press(w.open(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, keys::q);
    // The tone is left out, so this also checks that the note went from red back to dimmed.
    EXPECT_EQ(lookOf(w, ShortcutAction::all),
              (RowLook{"Ctrl+Alt+Q", true, false, "Every screen at once, whatever Which screens says"}));
}

// Recording keys another application holds flags them as soon as the hot keys
// are back; a row already flagged stays flagged while another row records.
TEST(ShortcutRows, RecordedKeysAnotherAppHoldsAreFlaggedAndOtherFlagsStay)
{
    SettingsWorld w;
    // With Q this is the combination recorded below on this_. It is held elsewhere from the start,
    // but no row uses it yet.
    const uint32_t ctrlAlt = GlobalKeys::control | GlobalKeys::alt;
    w.world.globalKeys.holdElsewhere({keys::a, GlobalKeys::control | GlobalKeys::alt | GlobalKeys::super});
    w.world.globalKeys.holdElsewhere({keys::q, ctrlAlt});
    w.hotKeys.reload();
    w.open();
    // The flag on all must exist before the recording starts, otherwise the later checks could not
    // show that it survived.
    ASSERT_EQ(lookOf(w, ShortcutAction::all).tone, Caption::Tone::red);

    row(w, ShortcutAction::this_).recordButton()->click();
    press(w.open(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, keys::q);

    // Keys held by another application are not refused like those of another action. They are
    // stored, shown with a remove button and then flagged, because the clash appears only when the
    // hot keys try to grab them.
    EXPECT_EQ(lookOf(w, ShortcutAction::this_),
              (RowLook{"Ctrl+Alt+Q", true, false, "In use by another app: pick other keys", Caption::Tone::red}));
    EXPECT_EQ(lookOf(w, ShortcutAction::all).note, "In use by another app: pick other keys");
    EXPECT_EQ(lookOf(w, ShortcutAction::all).tone, Caption::Tone::red);
    EXPECT_EQ(lookOf(w, ShortcutAction::toggle).tone, Caption::Tone::dimmed);
}

TEST(ShortcutRows, ClosingTheWindowEndsARecording)
{
    SettingsWorld w;
    row(w, ShortcutAction::toggle).recordButton()->click();
    ASSERT_TRUE(w.hotKeys.suspended());

    // Closed in the middle of a recording, with no key pressed and no cancel. The recorder must
    // still stop, or the hot keys would stay suspended with no window to end it.
    w.open().close();

    EXPECT_FALSE(w.open().recorder().recording());
    EXPECT_FALSE(w.hotKeys.suspended());
    // The two stored shortcuts, toggle and all, are grabbed again.
    EXPECT_EQ(w.world.globalKeys.grabbed().size(), 2u);
}

} // namespace
