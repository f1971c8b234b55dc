// Hush with its real parts: a sound server with a null sink and a test player on
// a private session bus, both started by with-sound-server.sh.
#include "app/Cover.h"
#include "app/Hush.h"
#include "app/Prefs.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeScreens.h"
#include "platform/linux/MainQueue.h"
#include "platform/linux/MprisMedia.h"
#include "platform/linux/PulseSoundOutput.h"
#include "platform/linux/TerminationSignal.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Must match a sink on the test server: it is passed to pactl and compared with what
// defaultDevice() returns.
const QString kSink = QStringLiteral("peeklid_test");
// MPRIS players own a bus name starting with org.mpris.MediaPlayer2. The last part is the argument
// SetUp gives the player process, so the two must change together.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.peeklid_test");

// Turns the event loop until the condition holds or a generous limit passes.
bool eventually(const std::function<bool()>& condition, int ms = 15000)
{
    // The limit is checked only between turns, so a condition that blocks, such as one calling
    // pactl, can run past it.
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Work queued for this thread runs here while a test waits. Sleeping instead would hold it
        // back.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Blocks without turning the event loop. The exit code is not looked at: a pactl that cannot start
// gives an empty string.
QString pactl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// pactl answers "Mute: yes" or "Mute: no", so only the ending matters. An empty answer counts as
// not muted.
bool muted(const QString& sink = kSink)
{
    return pactl({QStringLiteral("get-sink-mute"), sink}).endsWith(QLatin1String("yes"));
}

// Asks the player itself over D-Bus instead of going through MprisMedia, so the code under test
// does not vouch for itself. While the player is not yet on the bus the reply is invalid and the
// result empty, which matches neither "Playing" nor "Paused", so polling goes on.
QString playerStatus()
{
    QDBusInterface properties(kPlayer, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusReply<QVariant> reply =
        properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                        QStringLiteral("PlaybackStatus"));
    return reply.isValid() ? reply.value().toString() : QString();
}

// Members are built in the order declared and destroyed in reverse. Hush takes the others by name
// and stands last, so it goes first, while they still exist.
struct RealParts : ::testing::Test {
    void SetUp() override
    {
        // Has to come before the first pactl call, which without this variable could change the
        // sound server of whoever runs the test.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER")) << "run through with-sound-server.sh";
        // The server outlives each test, so mute state and default sink are set afresh instead of
        // relying on what the last test left.
        pactl({QStringLiteral("set-sink-mute"), kSink, QStringLiteral("0")});
        pactl({QStringLiteral("set-default-sink"), kSink});
        player.start(QStringLiteral(MPRIS_TEST_PLAYER), {QStringLiteral("peeklid_test")});
        // Hush can only be seen to pause a player that is already playing.
        ASSERT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
        cover.start();
        hush.start();
    }
    void TearDown() override
    {
        // Waiting for the process to end frees its bus name before the next test starts a player
        // under the same one.
        player.kill();
        player.waitForFinished();
    }
    void blurAndWait()
    {
        cover.show();
        // Mute and pause travel over separate connections and may land in either order, so both
        // are awaited together.
        ASSERT_TRUE(eventually([] { return muted() && playerStatus() == QLatin1String("Paused"); }));
        ASSERT_TRUE(hush.hushed());
    }

    QProcess player;
    Defaults defaults;
    FakeScreens screens{{FakeScreens::make(1, {0, 0, 1920, 1080})}};
    NotificationCenter notifications;
    Prefs prefs{defaults, screens, notifications};
    Cover cover{prefs, screens, notifications};
    PulseSoundOutput sound{MainQueue::shared()};
    MprisMedia media{QDBusConnection::sessionBus()};
    Hush hush{{prefs, cover, [] { return std::set<uint32_t>{}; }, notifications, MainQueue::shared(), sound, media,
               TerminationSignal::shared()}};
};

TEST_F(RealParts, BlurByHandMutesAndPausesAndShowingGivesBothBack)
{
    blurAndWait();
    EXPECT_TRUE(defaults.hasStored(QString::fromLatin1(Hush::silencedKey)));
    cover.hide();
    EXPECT_TRUE(eventually([] { return !muted() && playerStatus() == QLatin1String("Playing"); }));
    EXPECT_FALSE(defaults.hasStored(QString::fromLatin1(Hush::silencedKey)));
}

TEST_F(RealParts, QuittingWhileHushedRestoresBoth)
{
    blurAndWait();
    // Quitting has no effect before exec() runs, so the call is queued for the loop's first turn.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(muted()) << "the sound is back before the process goes on to end";
    // The player is another process and may answer a little later, so it is polled while the sound
    // is checked at once.
    EXPECT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
}

TEST_F(RealParts, TerminationSignalWhileHushedRestoresBothAndExitsCleanly)
{
    blurAndWait();
    // Raised from inside the running loop. SIGTERM's default action would end the test process, so
    // exec() returning 0 shows that the signal became an ordinary quit.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(muted());
    EXPECT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
}

TEST_F(RealParts, NewDefaultSinkDuringHushIsMutedAndBothAreGivenBack)
{
    const QString other = QStringLiteral("peeklid_other");
    // On success pactl prints the new module's index, which the unloading at the end needs. Empty
    // output means that nothing was loaded.
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + other});
    ASSERT_FALSE(module.isEmpty());
    blurAndWait();
    pactl({QStringLiteral("set-default-sink"), other});
    EXPECT_TRUE(eventually([&] { return muted(other); }));
    cover.hide();
    EXPECT_TRUE(eventually([&] { return !muted() && !muted(other); }));
    pactl({QStringLiteral("unload-module"), module});
}

TEST_F(RealParts, ServerThatStopsAnsweringFailsFastAndIsFoundAgain)
{
    // An unset or non-numeric variable gives 0, and kill() with pid 0 would signal the whole
    // process group, hence the check that follows.
    const pid_t server = qEnvironmentVariableIntValue("PEEKLID_TEST_PULSE_PID");
    ASSERT_GT(server, 0);
    // Shows that the connection works first, so the empty answers below can only come from the
    // stopped server.
    ASSERT_EQ(sound.defaultDevice(), kSink);

    // A stopped process keeps its sockets open, so the client meets silence and not a disconnect.
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // A scope guard: the pointer only carries the pid and is never dereferenced. Its deleter wakes
    // the server however the test ends; left stopped, it would stall every later pactl call.
    std::unique_ptr<void, void (*)(void*)> resume(reinterpret_cast<void*>(intptr_t(server)),
                                                  [](void* pid) { ::kill(pid_t(intptr_t(pid)), SIGCONT); });
    EXPECT_EQ(sound.defaultDevice(), std::nullopt);
    EXPECT_EQ(sound.read(kSink, SoundOutput::Control::mute, 0), std::nullopt);
    resume.reset();

    EXPECT_TRUE(eventually([&] { return sound.defaultDevice() == kSink; }));
    // SetUp unmuted this sink, so a real answer is 0.0, distinct from the nullopt of a failed
    // read.
    EXPECT_EQ(sound.read(kSink, SoundOutput::Control::mute, 0), 0.0f);
}

} // namespace
