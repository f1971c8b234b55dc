/*
 * Checks how a new shortcut is recorded from key presses. Starting suspends the hot keys, so the
 * combinations in use can be typed without firing. A refused press beeps, leaves a message and
 * keeps recording, while an accepted, removing or cancelling press ends it and brings the hot keys
 * back. The table feeds presses straight to the recorder; a later test sends real Qt key events to
 * see that they are kept from the window.
 */
#include "ShortcutFixture.h"

#include "app/shortcuts/ShortcutRecorder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Press = ShortcutRecorder::KeyPress;
// The default combination as Qt reports it; kDefaultToggle holds the same modifiers in their
// stored form.
constexpr auto kCtrlAltSuper = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
const Shortcut kDefaultToggle{keys::b, keys::superMask};
const QString kHold = QStringLiteral("Hold Super, Ctrl or Alt with the key.");

// The world plus a recorder that counts its beeps.
struct RecorderWorld : ShortcutWorld {
    RecorderWorld()
    {
        // The shell reloads the hot keys whenever the shortcuts change.
        QObject::connect(&prefs, &Prefs::changed, [this](const QString& key) {
            if (key == "shortcuts") {
                hotKeys.reload();
                grabbedWhenStored = globalKeys.grabbed().size();
            }
        });
        // The connection above reacts to changes only, so the default shortcuts need this first
        // reload to be grabbed.
        hotKeys.reload();
    }

    // The number of grabs right after the latest reload caused by a shortcut change; empty until
    // the first such change.
    std::optional<size_t> grabbedWhenStored;
    int beeps = 0;
    // Destroyed before the base that owns the hot keys. That order matters, because a recorder
    // that goes away while recording still switches them back on.
    ShortcutRecorder recorder{prefs, hotKeys, [this] { ++beeps; }};
};

// A sequence of presses and the state it must leave. The beeps are summed over the whole sequence,
// so a refused press followed by an accepted one gives 1.
struct RecordCase {
    const char* name;
    std::vector<Press> presses;
    std::optional<Shortcut> stored; // the toggle action's shortcut afterwards
    std::optional<QString> message;
    int beeps;
    bool stillRecording;
};

class Record : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Record, ToggleAction)
{
    const auto& c = GetParam();
    RecorderWorld w;
    w.recorder.start(ShortcutAction::toggle);
    for (const Press& press : c.presses)
        w.recorder.handle(press);

    EXPECT_EQ(w.prefs.shortcut(ShortcutAction::toggle), c.stored);
    EXPECT_EQ(w.recorder.message(), c.message);
    EXPECT_EQ(w.beeps, c.beeps);
    EXPECT_EQ(w.recorder.recording().has_value(), c.stillRecording);
    EXPECT_EQ(w.hotKeys.suspended(), c.stillRecording);
    // Hot keys are off while recording and back, with the new set, once it ends.
    std::map<uint32_t, FakeGlobalKeys::Combo> grabbed;
    // While recording, the expected map stays empty. Afterwards id 2 is there in every case, as no
    // row changes that action, and id 1 only if toggle still has a shortcut: superEscapeAccepted
    // expects ids 1 and 2, deleteRemoves only id 2.
    if (!c.stillRecording) {
        if (c.stored)
            grabbed[1] = {c.stored->keyCode, globalModifiers(c.stored->modifiers)};
        grabbed[2] = {keys::a, globalModifiers(keys::superMask)};
    }
    EXPECT_EQ(w.globalKeys.grabbed(), grabbed);
}

// Plain Escape cancels and plain Backspace or Delete removes the shortcut, but Escape or Backspace
// with Super is recorded like another key. Accepting and removing clear an earlier message;
// cancelling keeps it. The conflict check skips the action being recorded, so toggle may be given
// its own combination again.
INSTANTIATE_TEST_SUITE_P(
    Table, Record,
    ::testing::Values(
        RecordCase{"superEscapeAccepted", {{keys::escape, Qt::MetaModifier}}, Shortcut{keys::escape, Shortcut::command},
                   std::nullopt, 0, false},
        RecordCase{"superBackspaceAccepted",
                   {{keys::backspace, Qt::MetaModifier}},
                   Shortcut{keys::backspace, Shortcut::command},
                   std::nullopt,
                   0,
                   false},
        RecordCase{"altSpaceAccepted", {{keys::space, Qt::AltModifier}}, Shortcut{keys::space, Shortcut::option},
                   std::nullopt, 0, false},
        RecordCase{"itsOwnShortcutAccepted", {{keys::b, kCtrlAltSuper}}, kDefaultToggle, std::nullopt, 0, false},
        RecordCase{"shiftAloneRefused", {{keys::a, Qt::ShiftModifier}}, kDefaultToggle, kHold, 1, true},
        RecordCase{"plainKeyRefused", {{keys::q, Qt::NoModifier}}, kDefaultToggle, kHold, 1, true},
        RecordCase{"keypadFlagDoesNotCount", {{10, Qt::KeypadModifier}}, kDefaultToggle, kHold, 1, true},
        RecordCase{"conflictRefused",
                   {{keys::a, kCtrlAltSuper}},
                   kDefaultToggle,
                   QString::fromUtf8("Ctrl+Alt+Super+A is already used for \u201CBlur or show all screens\u201D."),
                   1,
                   true},
        RecordCase{"modifierAloneIgnored", {{37, Qt::ControlModifier, true}}, kDefaultToggle, std::nullopt, 0, true},
        RecordCase{"refusedThenAccepted",
                   {{keys::q, Qt::ShiftModifier}, {keys::q, Qt::ControlModifier | Qt::ShiftModifier}},
                   Shortcut{keys::q, Shortcut::control | Shortcut::shift},
                   std::nullopt,
                   1,
                   false},
        RecordCase{"escapeCancelsAndKeepsTheMessage",
                   {{keys::q, Qt::NoModifier}, {keys::escape, Qt::NoModifier}},
                   kDefaultToggle,
                   kHold,
                   1,
                   false},
        RecordCase{"backspaceRemovesAndClearsTheMessage",
                   {{keys::q, Qt::NoModifier}, {keys::backspace, Qt::NoModifier}},
                   std::nullopt,
                   std::nullopt,
                   1,
                   false},
        RecordCase{"deleteRemoves", {{keys::del, Qt::NoModifier}}, std::nullopt, std::nullopt, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored once the hot keys are back, so the reload the change causes registers
// the new keys and learns whether another application holds them.
TEST(ShortcutRecorder, AnAcceptedKeyIsStoredOnceTheHotKeysAreBackAndRegistered)
{
    RecorderWorld w;
    w.recorder.start(ShortcutAction::toggle);
    EXPECT_TRUE(w.globalKeys.grabbed().empty()) << "the current shortcuts do not fire while recording";
    EXPECT_FALSE(w.globalKeys.press({keys::b, globalModifiers(keys::superMask)}));

    w.recorder.handle({keys::q, Qt::ControlModifier});

    // Toggle with its new key and the untouched all make two. A reload while the hot keys were
    // still suspended would have grabbed none.
    EXPECT_EQ(w.grabbedWhenStored, 2u) << "the reload caused by storing registers the shortcuts";
    EXPECT_EQ(w.globalKeys.grabbed().at(1), (FakeGlobalKeys::Combo{keys::q, GlobalKeys::control}));
    w.pointAt(2);
    EXPECT_TRUE(w.globalKeys.press({keys::q, GlobalKeys::control}));
    EXPECT_EQ(w.cover.blurred(), (Cover::IDs{1, 2, 3}));
}

TEST(ShortcutRecorder, StartEndsAnEarlierRecordingAndStopKeepsTheMessage)
{
    RecorderWorld w;
    w.recorder.start(ShortcutAction::toggle);
    w.recorder.handle({keys::q, Qt::NoModifier});
    // No stop comes in between: the second start takes over and clears the message left by the
    // refused plain Q.
    w.recorder.start(ShortcutAction::this_);
    EXPECT_EQ(w.recorder.recording(), ShortcutAction::this_);
    EXPECT_EQ(w.recorder.message(), std::nullopt);

    // A conflict names the first other action in order; the recorded one is skipped.
    w.prefs.setShortcut(Shortcut{keys::q, Shortcut::control}, ShortcutAction::showAll);
    // Stored after showAll on purpose: the message still names all, so the order is that of the
    // actions and not that of storing.
    w.prefs.setShortcut(Shortcut{keys::q, Shortcut::control}, ShortcutAction::all);
    w.recorder.handle({keys::q, Qt::ControlModifier});
    EXPECT_EQ(w.recorder.message(), QString::fromUtf8("Ctrl+Q is already used for \u201CBlur or show all screens\u201D."));

    w.recorder.stop();
    EXPECT_EQ(w.recorder.recording(), std::nullopt);
    EXPECT_FALSE(w.hotKeys.suspended());
    EXPECT_TRUE(w.recorder.message().has_value());
    // Three shortcuts are stored, but showAll shares Ctrl+Q with all and a combination is grabbed
    // once, which leaves two grabs.
    EXPECT_EQ(w.globalKeys.grabbed().size(), 2u) << "toggle and all registered again";
}

// Counts the key presses that reach it.
class KeyTarget final : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

TEST(ShortcutRecorder, TakesEveryKeyPressOfTheApplicationWhileRecording)
{
    RecorderWorld w;
    KeyTarget target;
    // Qt::Key_A is the same for every press and the key travels only as the native scan code, so
    // the recorder has to go by that code. sendEvent returns after delivery, which lets the
    // counters be read at once.
    auto send = [&](uint32_t keyCode, Qt::KeyboardModifiers modifiers, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, modifiers, keyCode, 0, 0, QString(), repeat);
        QCoreApplication::sendEvent(&target, &press);
    };
    int messages = 0;
    QObject::connect(&w.recorder, &ShortcutRecorder::messageChanged, [&] { ++messages; });

    w.recorder.start(ShortcutAction::toggle);
    send(keys::q, Qt::ShiftModifier);
    send(keys::q, Qt::ShiftModifier, true); // a held key answers once
    // Refused and repeated presses are swallowed as well, though the repeat brings no second beep
    // or message.
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(w.beeps, 1);
    EXPECT_EQ(messages, 1);

    // Alt makes this press acceptable, which ends the recording; the plain press after it
    // therefore goes to the widget.
    send(keys::q, Qt::AltModifier);
    EXPECT_EQ(w.prefs.shortcut(ShortcutAction::toggle), (Shortcut{keys::q, Shortcut::option}));
    send(keys::q, Qt::NoModifier);
    EXPECT_EQ(target.presses, 1) << "keys reach the window again once recording ends";
}

TEST(ShortcutRecorder, DestroyingItWhileRecordingSwitchesTheShortcutsBackOn)
{
    // A plain ShortcutWorld, so that the recorder can end before the world does. It has no reload
    // tied to preference changes, so the two grabs must come back through the recorder's
    // destruction.
    ShortcutWorld w;
    w.hotKeys.reload();
    {
        ShortcutRecorder recorder(w.prefs, w.hotKeys, [] {});
        recorder.start(ShortcutAction::all);
        EXPECT_TRUE(w.globalKeys.grabbed().empty());
    }
    EXPECT_FALSE(w.hotKeys.suspended());
    EXPECT_EQ(w.globalKeys.grabbed().size(), 2u);
}

} // namespace
