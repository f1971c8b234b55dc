// Hush with its real parts: a sound server with a null sink and a test player on
// a private session bus, both started by with-sound-server.sh.
#include "cover/Cover.h"
#include "app/hush/Hush.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/fake/screens/FakeScreens.h"
#include "app/shell/launch/Shutdown.h"
#include "platform/timing/SystemClock.h"
#include "platform/fake/screens/FakeCoverBackend.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/linux/sound/MprisMedia.h"
#include "platform/linux/sound/PulseSoundOutput.h"
#include "platform/linux/desktop/TerminationSignal.h"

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

const QString kSink = QStringLiteral("peeklid_test");
// The last part must match the name given to the test player in SetUp, which appends it to the
// same prefix.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.peeklid_test");

// Turns the event loop until the condition holds or a generous limit passes.
bool eventually(const std::function<bool()>& condition, int ms = 15000)
{
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // at once. Events have to be processed between tries because the hush's decisions and the bus
    // replies arrive on this thread.
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Blocks until pactl ends, for at most ten seconds. The exit code is not looked at; a pactl that
// could not run yields an empty string.
QString pactl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// An empty answer counts as not muted.
bool muted(const QString& sink = kSink)
{
    return pactl({QStringLiteral("get-sink-mute"), sink}).endsWith(QLatin1String("yes"));
}

// Asks the player itself over the bus on each call. With no valid reply the result is empty and
// equals no status, so a wait on it simply goes on until the player has registered.
QString playerStatus(const QString& player = kPlayer)
{
    QDBusInterface properties(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusReply<QVariant> reply =
        properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                        QStringLiteral("PlaybackStatus"));
    return reply.isValid() ? reply.value().toString() : QString();
}

struct RealParts : ::testing::Test {
    void SetUp() override
    {
        // Without this variable pactl would turn to the default server, which may be the one of
        // the user's own session.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER")) << "run through with-sound-server.sh";
        // An earlier test may have left the sink muted or another one as default. Both are put
        // right before the hush starts, since it takes what it finds as the user's own state.
        pactl({QStringLiteral("set-sink-mute"), kSink, QStringLiteral("0")});
        pactl({QStringLiteral("set-default-sink"), kSink});
        player.start(QStringLiteral(MPRIS_TEST_PLAYER), {QStringLiteral("peeklid_test")});
        ASSERT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
        cover.start();
        hush.start();
        coverBackend.compositing_ = false;
        // Both senders outlive the test. With shutdown as the receiver, the connections end when
        // the fixture is destroyed.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &shutdown, &Shutdown::finish);
        QObject::connect(&TerminationSignal::shared(), &TerminationSignal::received, &shutdown,
                         &Shutdown::endProcess);
    }
    void TearDown() override
    {
        // Ends the player and waits for it, so that its bus name is free for the next test's
        // player.
        player.kill();
        player.waitForFinished();
    }
    void blurAndWait()
    {
        // Waits for the sink and the player themselves, so a test goes on from a hush that has
        // fully taken hold.
        cover.show();
        ASSERT_TRUE(eventually([] { return muted() && playerStatus() == QLatin1String("Paused"); }));
        ASSERT_TRUE(hush.hushed());
    }

    QProcess player;
    Defaults defaults;
    FakeScreens screens{{FakeScreens::make(1, {0, 0, 1920, 1080})}};
    Prefs prefs{defaults, screens};
    FakeCoverBackend coverBackend;
    Cover cover{prefs, screens, coverBackend, SystemClock::shared(), MainQueue::shared()};
    PulseSoundOutput sound{MainQueue::shared()};
    MprisMedia media{QDBusConnection::sessionBus()};
    // The watcher's set is always empty here, so each blur counts as made by hand. The hush is
    // declared after the services it uses and is destroyed before them.
    Hush hush{{prefs, cover, [] { return std::set<uint32_t>{}; }, MainQueue::shared(), sound, media}};
    // The application's ending, with the sound and media as its one step.
    Shutdown shutdown{{[this] { hush.restore(); }}};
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
    // Posted to run inside exec(), because a quit() before the loop runs has no effect. The loop's
    // end emits aboutToQuit, which leads through Shutdown::finish to hush.restore().
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(muted()) << "the sound is back before the process goes on to end";
    EXPECT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
}

TEST_F(RealParts, TerminationSignalWhileHushedRestoresBothAndExitsCleanly)
{
    blurAndWait();
    // Raised from inside the loop, so the signal arrives while the application is running. An
    // exec() that returns 0 shows that it became an orderly end and did not kill the process.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(muted());
    EXPECT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
}

TEST_F(RealParts, NewDefaultSinkDuringHushIsMutedAndBothAreGivenBack)
{
    const QString other = QStringLiteral("peeklid_other");
    // pactl prints the index of the loaded module, which is needed to unload it at the end. Empty
    // output means that it was not loaded.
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
    const pid_t server = qEnvironmentVariableIntValue("PEEKLID_TEST_PULSE_PID");
    // An unset variable reads as 0, and kill() with 0 would stop the test's own process group.
    ASSERT_GT(server, 0);
    ASSERT_EQ(sound.defaultDevice(), kSink);

    // A stopped server keeps its connections open but answers nothing. The calls below must give
    // up and return no value instead of blocking the main thread.
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // Serves as a scope guard: the process id is stored as the pointer's value and the deleter
    // sends SIGCONT. The server is thus woken on any way out of the test, and reset() wakes it
    // early.
    std::unique_ptr<void, void (*)(void*)> resume(reinterpret_cast<void*>(intptr_t(server)),
                                                  [](void* pid) { ::kill(pid_t(intptr_t(pid)), SIGCONT); });
    EXPECT_EQ(sound.defaultDevice(), std::nullopt);
    EXPECT_EQ(sound.read(kSink, SoundOutput::Control::mute, 0), std::nullopt);
    resume.reset();

    EXPECT_TRUE(eventually([&] { return sound.defaultDevice() == kSink; }));
    // SetUp unmuted the sink, so the switch reads 0 once the server answers again.
    EXPECT_EQ(sound.read(kSink, SoundOutput::Control::mute, 0), 0.0f);
}

// Runs one more player for the length of a scope. A constructor cannot use ASSERT, so the outcome
// of the wait is kept in ready for the test to check.
struct TestPlayer {
    TestPlayer(const QString& name, const QString& status)
    {
        process.start(QStringLiteral(MPRIS_TEST_PLAYER), {name, status});
        ready = eventually([&] { return playerStatus(QStringLiteral("org.mpris.MediaPlayer2.") + name) == status; });
    }
    ~TestPlayer()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    bool ready = false;
};

// First only a paused player exists, so the answer is no and pause() has nothing to do. Then a
// second one plays: pause() reaches it alone, and play() must start that one again and leave the
// first paused. A second play() finds nothing left to resume.
TEST(Players, PlayReachesExactlyThePlayersThatPauseReached)
{
    const QString a = QStringLiteral("org.mpris.MediaPlayer2.peeklid_a");
    const QString b = QStringLiteral("org.mpris.MediaPlayer2.peeklid_b");
    MprisMedia media(QDBusConnection::sessionBus());
    ASSERT_TRUE(media.available());
    std::optional<bool> answer;
    // Clears the last answer, asks again and turns the loop until the callback has run. The check
    // in between holds that the callback does not run inside anyPlaying() itself.
    auto ask = [&] {
        answer.reset();
        media.anyPlaying([&](bool playing) { answer = playing; });
        EXPECT_FALSE(answer) << "answered on a later turn";
        return eventually([&] { return answer.has_value(); });
    };

    TestPlayer paused(QStringLiteral("peeklid_b"), QStringLiteral("Paused"));
    ASSERT_TRUE(paused.ready);
    ASSERT_TRUE(ask());
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(media.pause()) << "nothing to pause";

    TestPlayer playing(QStringLiteral("peeklid_a"), QStringLiteral("Playing"));
    ASSERT_TRUE(playing.ready);
    ASSERT_TRUE(ask());
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(media.pause());
    EXPECT_TRUE(eventually([&] { return playerStatus(a) == QLatin1String("Paused"); }));

    EXPECT_TRUE(media.play());
    EXPECT_TRUE(eventually([&] { return playerStatus(a) == QLatin1String("Playing"); }));
    EXPECT_EQ(playerStatus(b), QLatin1String("Paused")) << "the user's own pause stays";
    EXPECT_FALSE(media.play()) << "each pause is played again once";
}

} // namespace
