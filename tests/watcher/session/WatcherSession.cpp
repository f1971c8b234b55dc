// Peeklid watching through the test camera source, ended as a user or the
// system ends it: the termination signal, or quitting. Either way the process
// exits with 0 after the watcher's and the activity's saves, and the sound
// that a blur by hand muted is back. Runs beside a private sound server with
// the sink "peeklid_test" and on a private session bus.
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "support/PeeklidHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kSink = "peeklid_test";

QString pactl(const QStringList& args)
{
    QProcess process;
    process.start("pactl", args);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool muted() { return pactl({"get-sink-mute", kSink}).endsWith("yes"); }

bool eventually(const std::function<bool()>& check, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!check()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class WatcherSession : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER")) << "run under with-sound-server.sh";
        pactl({"set-sink-mute", kSink, "0"});
        env_.insert("XDG_STATE_HOME", home_.filePath("state"));
        env_.insert("XDG_DATA_HOME", home_.filePath("data"));
        env_.insert("PEEKLID_CAMERA_SOURCE", "videotestsrc pattern=ball is-live=true ! video/x-raw,width=320,height=180");

        // Watching and its log are on from the start.
        ASSERT_TRUE(QDir().mkpath(home_.filePath("config/peeklid")));
        QFile settings(home_.filePath("config/peeklid/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{"watchOn", true}, {"watchLog", true}}).toJson());
    }

    void TearDown() override
    {
        for (auto& process : running_) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(5000);
        }
        pactl({"set-sink-mute", kSink, "0"});
    }

    QProcess& start(const QString& program, const QProcessEnvironment& env)
    {
        running_.push_back(std::make_unique<QProcess>());
        QProcess& process = *running_.back();
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {});
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }

    int launch(const QStringList& arguments) { return home_.launch(PEEKLID_BINARY, arguments); }

    QString watchLog() const
    {
        QFile file(home_.filePath("state/peeklid/watch.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QJsonObject settings() const
    {
        QFile file(home_.filePath("config/peeklid/settings.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // Starts a copy, waits until it watches through the test source, and
    // blurs by hand so the sound is muted.
    QProcess& watchingAndHushed()
    {
        QProcess& process = start(PEEKLID_BINARY, env_);
        EXPECT_TRUE(eventually([&] {
            const auto state = SingleInstance::state(socket_);
            return state && state->contains("watch=watching");
        })) << "never watched";
        EXPECT_TRUE(eventually([&] { return watchLog().contains("camera Test source"); })) << watchLog().toStdString();
        EXPECT_EQ(launch({"peeklid://blur"}), 0);
        EXPECT_TRUE(eventually(muted)) << "a blur by hand did not mute";
        return process;
    }

    PeeklidHome home_;
    const QString& socket_ = home_.socket();
    QProcessEnvironment& env_ = home_.env;
    std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(WatcherSession, TheTerminationSignalWhileWatchingSavesRestoresTheSoundAndExitsCleanly)
{
    QProcess& process = watchingAndHushed();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000)) << "still running after the termination signal";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(muted());
    EXPECT_FALSE(settings().contains("hushSilenced")) << "the sound is recorded as still muted";
}

TEST_F(WatcherSession, QuittingWhileWatchingSavesRestoresTheSoundAndExitsCleanly)
{
    QProcess& first = watchingAndHushed();
    // A newer executable takes over and the running copy quits. The newcomer
    // reaches no sound server, so only the first copy can give the sound back.
    const QString copy = home_.filePath("peeklid");
    ASSERT_TRUE(QFile::copy(PEEKLID_BINARY, copy));
    QProcessEnvironment newcomer = env_;
    newcomer.insert("PULSE_SERVER", "unix:" + home_.filePath("no-sound-server"));
    start(copy, newcomer);
    ASSERT_TRUE(first.waitForFinished(30000)) << "the running copy did not quit";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(muted());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
