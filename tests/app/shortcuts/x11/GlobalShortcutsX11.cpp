// Global shortcuts on a real X server: keys are typed with xdotool and the
// cover's blurred set is watched. Run on a virtual X server.
#include "cover/Cover.h"
#include "app/shortcuts/HotKeys.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/fake/screens/FakeScreens.h"
#include "platform/timing/SystemClock.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/linux/covers/X11CoverBackend.h"
#include "platform/linux/keys/XcbGlobalKeys.h"
#include "platform/linux/keys/XkbKeyboardLayout.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// An X key code names a key and not a letter; the layout test below checks that this one types b
// under the us layout.
constexpr uint32_t kKeyB = 56;
constexpr uint16_t kCtrlAltSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Num Lock is a modifier bit to the X server, so a combination pressed with it on has another
// state and needs a grab of its own.
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;

// Blocks until xdotool exits without running the event loop, so the typed keys are handled only in
// a later waitFor or settle. A failed ASSERT leaves this helper but not the calling test.
void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// Runs the event loop until `done` holds or a generous limit passes.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Asked once more because the last pass before the limit may have made it true.
    return done();
}

// Lets every pending X event arrive and be handled.
void settle()
{
    // Always waits the full 300 ms: that nothing more happens is not a condition one could wait
    // for.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Sees every press of B that reaches the application, before the hot keys do.
struct PressLog final : QAbstractNativeEventFilter {
    PressLog() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~PressLog() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client with SendEvent; masking it off leaves
        // the event type.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = static_cast<const xcb_key_press_event_t*>(message);
            if (press->detail == kKeyB) {
                ++presses;
                lastState = press->state;
            }
        }
        // False passes the event on, so counting a press does not keep it from the hot keys.
        return false;
    }
    int presses = 0;
    uint16_t lastState = 0;
};

// Another X client, with a connection of its own.
struct OtherClient {
    // A second connection is needed because X refuses a grab only when another client holds the
    // combination; a client may repeat its own.
    OtherClient() : connection(xcb_connect(nullptr, nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(connection); }
    bool grab(uint8_t keyCode, uint16_t mask)
    {
        // The checked request lets xcb_request_check wait for the server's verdict, so on return
        // the grab is either in force or refused.
        const auto cookie = xcb_grab_key_checked(connection, 1, root, mask, keyCode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection, cookie);
        std::free(error);
        return error == nullptr;
    }
    xcb_connection_t* connection;
    xcb_window_t root;
};

// Real keys and covers on one fake screen, so the blurred set is {1} or empty whatever the
// display's size. Members are declared in order of need, since the later ones are built from the
// earlier.
struct X11World {
    X11World()
    {
        screens.setPointer({100, 100});
        QObject::connect(&cover, &Cover::changed, [this] { ++changes; });
    }

    Defaults defaults;
    FakeScreens screens{{FakeScreens::make(1, {0, 0, 1920, 1080})}};
    Prefs prefs{defaults, screens};
    X11CoverBackend coverBackend;
    Cover cover{prefs, screens, coverBackend, SystemClock::shared(), MainQueue::shared()};
    XcbGlobalKeys globalKeys;
    HotKeys hotKeys{prefs, cover, globalKeys};
    // Counts the cover's change signals, which reveals extra toggles that the final set would
    // hide.
    int changes = 0;
};

TEST(GlobalShortcutsX11, DefaultToggleBlursAndShowsTheScreenAlsoWithNumLockOn)
{
    X11World w;
    PressLog log;
    w.hotKeys.reload();
    ASSERT_TRUE(w.hotKeys.taken().empty());

    xdotool({"key", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred() == Cover::IDs{1}; }));
    xdotool({"key", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred().empty(); }));

    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred() == Cover::IDs{1}; }));
    EXPECT_TRUE(log.lastState & kNumLock) << "Num Lock was on for that press";
    xdotool({"key", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred().empty(); }));
    // The lock is state of the server and outlives this test, so it is switched off again for the
    // next.
    xdotool({"key", "Num_Lock"});
}

TEST(GlobalShortcutsX11, AHeldKeyActsOnce)
{
    X11World w;
    PressLog log;
    w.hotKeys.reload();

    xdotool({"keydown", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred() == Cover::IDs{1}; }));
    // The server repeats a held key; the repeats must not act again.
    EXPECT_TRUE(waitFor([&] { return log.presses >= 4; })) << "the key was repeated";
    // Lets repeats still on their way be handled while the key is down, before the changes are
    // counted.
    settle();
    xdotool({"keyup", "ctrl+alt+super+b"});
    settle();
    // The set alone would not prove this: three toggles also end at {1}, but with three changes.
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.cover.blurred(), Cover::IDs{1});

    // Released, the next press acts again.
    xdotool({"key", "ctrl+alt+super+b"});
    EXPECT_TRUE(waitFor([&] { return w.cover.blurred().empty(); }));
}

TEST(GlobalShortcutsX11, ACombinationAnotherClientGrabbedFirstIsTaken)
{
    OtherClient other;
    // The other client holds only the Num Lock variant: the grabs made before
    // the refusal must be undone.
    ASSERT_TRUE(other.grab(kKeyB, kCtrlAltSuper | kNumLock));
    X11World w;
    // An X key code has 8 bits, so 300 cannot be grabbed and showAll must be reported as taken
    // along with toggle.
    w.prefs.setShortcut(Shortcut{300, Shortcut::control}, ShortcutAction::showAll);
    w.hotKeys.reload();

    EXPECT_EQ(w.hotKeys.taken(), (std::set<ShortcutAction>{ShortcutAction::toggle, ShortcutAction::showAll}));
    EXPECT_EQ(w.hotKeys.actions(), (std::map<uint32_t, ShortcutAction>{{2, ShortcutAction::all}}));
    // Probes from a further client: a grab succeeds only where no other client holds the
    // combination. Key code 38 is the default key of all, which stayed registered.
    OtherClient third;
    EXPECT_TRUE(third.grab(kKeyB, kCtrlAltSuper)) << "nothing of the refused shortcut stays grabbed";
    EXPECT_FALSE(third.grab(38, kCtrlAltSuper)) << "the registered one is held";
}

TEST(KeyboardLayoutX11, FollowsTheServersLayout)
{
    // Created before the layout is set, so the later texts must come from following the server.
    // Key code 29 gives y under us and z under de, which makes the change visible.
    XkbKeyboardLayout layout;
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {"us"}), 0);
    EXPECT_TRUE(waitFor([&] { return layout.text(29) == QString("y"); }));
    EXPECT_EQ(layout.text(kKeyB), QString("b"));

    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {"de"}), 0);
    EXPECT_TRUE(waitFor([&] { return layout.text(29) == QString("z"); })) << "read again after the change";
    // The layout belongs to the server, so us is put back for whatever runs next.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {"us"}), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is built, which is when Qt picks its platform. PressLog
    // reads native messages as xcb events and depends on that choice.
    qputenv("QT_QPA_PLATFORM", "xcb");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
