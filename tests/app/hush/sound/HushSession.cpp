// Peeklid as a user ends it: the real binary on an X server, beside a private
// sound server and a test player (with-sound-server.sh), blurred by hand and
// then ended by a signal from outside.
#include "app/shell/launch/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include "support/PeeklidHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

const QString kSink = QStringLiteral("peeklid_test");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.peeklid_test");

// Returns as soon as the condition holds. The short sleep keeps the wait from taking a whole core
// while another process does the work.
bool eventually(const std::function<bool()>& condition, int ms = 30000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

bool muted()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("get-sink-mute"), kSink});
    pactl.waitForFinished(10000);
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed().endsWith(QLatin1String("yes"));
}

QString playerStatus()
{
    QDBusInterface properties(kPlayer, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusReply<QVariant> reply =
        properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                        QStringLiteral("PlaybackStatus"));
    return reply.isValid() ? reply.value().toString() : QString();
}

struct SignalCase {
    const char* name;
    int signal;
};

// GoogleTest finds this overload by argument type and prints the case's name; otherwise it would
// dump the bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Peeklid runs as a child process, so the tests see it only from outside: through its socket, its
// exit, the sink's mute and the player's status.
class HushSession : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER")) << "run through with-sound-server.sh";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server";
        ASSERT_TRUE(home_.isValid());

        // The sink must be unmuted and the player playing before Peeklid starts, or the later wait
        // for both to change would prove nothing.
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-sink-mute"), kSink, QStringLiteral("0")});
        player_.start(QStringLiteral(MPRIS_TEST_PLAYER), {QStringLiteral("peeklid_test")});
        ASSERT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
    }
    void TearDown() override
    {
        // Peeklid has already ended in the signal tests and is skipped. After the hang-up test, or
        // a failed check, it is still running and is killed here.
        for (QProcess* process : {&peeklid_, &player_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    int launch(const QStringList& arguments) { return home_.launch(PEEKLID_BINARY, arguments); }

    PeeklidHome home_;
    // This and env_ refer into home_, which therefore has to be declared before them.
    const QString& socket_ = home_.socket();
    QProcessEnvironment& env_ = home_.env;
    QProcess player_;
    QProcess peeklid_;
};

// Ctrl+C, a closed terminal and a plain kill all end Peeklid the same way: the
// sound comes back and what it paused plays again.
TEST_P(HushSession, ASignalWhileBlurredByHandGivesSoundAndMediaBack)
{
    peeklid_.setProcessEnvironment(env_);
    peeklid_.setProcessChannelMode(QProcess::ForwardedChannels);
    peeklid_.start(PEEKLID_BINARY, {});
    ASSERT_TRUE(peeklid_.waitForStarted(10000));
    // A started process is not yet a ready one. An answer on the socket shows that Peeklid is up
    // and can take the blur request.
    ASSERT_TRUE(eventually([&] { return SingleInstance::state(socket_).has_value(); })) << "Peeklid never answered";

    ASSERT_EQ(launch({"peeklid://blur"}), 0);
    ASSERT_TRUE(eventually([] { return muted() && playerStatus() == QLatin1String("Paused"); }))
        << "blurring by hand did not mute and pause";

    // Sent to Peeklid alone, by its process id, so neither the test nor the player receives it.
    ASSERT_EQ(::kill(pid_t(peeklid_.processId()), GetParam().signal), 0);
    ASSERT_TRUE(peeklid_.waitForFinished(30000));
    // Qt reports a process killed by a signal as CrashExit, so NormalExit shows that Peeklid
    // caught it and ended by itself.
    EXPECT_EQ(peeklid_.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(peeklid_.exitCode(), 0);
    // Checked without a wait: the sound must be back by the time the process is gone. The player
    // gets time to answer over the bus.
    EXPECT_FALSE(muted());
    EXPECT_TRUE(eventually([] { return playerStatus() == QLatin1String("Playing"); }));
}

// Started to outlive its terminal (nohup), Peeklid keeps running when the
// terminal closes.
TEST_F(HushSession, AHangUpIgnoredAtStartStaysIgnored)
{
    peeklid_.setProcessEnvironment(env_);
    peeklid_.setProcessChannelMode(QProcess::ForwardedChannels);
    // An ignored signal stays ignored in a child across exec, which is how nohup works. The
    // default is set again right after the start, so only this child inherits it.
    std::signal(SIGHUP, SIG_IGN);
    peeklid_.start(PEEKLID_BINARY, {});
    std::signal(SIGHUP, SIG_DFL);
    ASSERT_TRUE(peeklid_.waitForStarted(10000));
    ASSERT_TRUE(eventually([&] { return SingleInstance::state(socket_).has_value(); })) << "Peeklid never answered";

    ASSERT_EQ(::kill(pid_t(peeklid_.processId()), SIGHUP), 0);
    // False means that Peeklid was still running after two seconds. The socket check then shows
    // that it also still responds.
    EXPECT_FALSE(peeklid_.waitForFinished(2000));
    EXPECT_TRUE(SingleInstance::state(socket_).has_value());
}

INSTANTIATE_TEST_SUITE_P(Signals, HushSession,
                         ::testing::Values(SignalCase{"interrupt", SIGINT}, SignalCase{"hangUp", SIGHUP},
                                           SignalCase{"terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's event loop and D-Bus calls need the application object, so it exists before any test
    // runs.
    QCoreApplication app(argc, argv);
    // The copies started here take these signals as they come, whatever the
    // runner set for itself (an ignored signal stays ignored across exec).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    return RUN_ALL_TESTS();
}
