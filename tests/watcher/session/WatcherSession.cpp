// Peeklid watching through the test camera source, ended as a user or the
// system ends it: the termination signal, or quitting. Either way the process
// exits with 0 after the watcher's and the activity's saves, and the sound
// that a blur by hand muted is back. Runs beside a private sound server with
// the sink "peeklid_test" and on a private session bus.
#include "app/shell/launch/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include "support/PeeklidHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

    bool watching() const
    {
        const auto state = SingleInstance::state(socket_);
        return state && state->contains("watch=watching");
    }

    // Ends a copy by the termination signal: its exit status, or -1 when it
    // did not end by itself within a generous while or was killed.
    static int terminated(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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

// The type and mode of what stands at `path` itself.
mode_t modeOfEntry(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

mode_t modeOf(const QString& path) { return modeOfEntry(path) & 07777; }

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(WatcherSession, AFifoAtTheWatchLogNeitherHangsTheWatcherNorEndsIt)
{
    const QString log = home_.filePath("state/peeklid/watch.log");
    ASSERT_TRUE(QDir().mkpath(home_.filePath("state/peeklid")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    QProcess& process = start(PEEKLID_BINARY, env_);
    EXPECT_TRUE(eventually([&] { return watching(); })) << "never watched";
    EXPECT_EQ(terminated(process), 0);
    EXPECT_TRUE(S_ISFIFO(modeOfEntry(log))) << "the FIFO is left where it was";
}

TEST_F(WatcherSession, LinksAreNeverFollowedAndAReadOnlyDataFolderStaysSo)
{
    // The log and the settings are links to the user's other files; the data
    // folder is one the user made read-only.
    const QString notes = home_.filePath("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine\n");
    }
    ::chmod(QFile::encodeName(notes).constData(), 0644);
    ASSERT_TRUE(QDir().mkpath(home_.filePath("state/peeklid")));
    ASSERT_TRUE(QFile::link(notes, home_.filePath("state/peeklid/watch.log")));
    const QString settings = home_.filePath("config/peeklid/settings.json");
    const QString mine = home_.filePath("mine.json");
    ASSERT_TRUE(QFile::rename(settings, mine));
    ASSERT_TRUE(QFile::link(mine, settings));
    const QByteArray mineBefore = contents(mine);
    const QString data = home_.filePath("data/peeklid");
    ASSERT_TRUE(QDir().mkpath(data));
    ::chmod(QFile::encodeName(data).constData(), 0555);

    QProcess& process = start(PEEKLID_BINARY, env_);
    EXPECT_TRUE(eventually([&] { return watching(); })) << "the settings are read through the link";
    EXPECT_EQ(terminated(process), 0);
    const mode_t dataMode = modeOf(data);
    ::chmod(QFile::encodeName(data).constData(), 0755);

    EXPECT_EQ(dataMode & 0200, 0u) << std::oct << dataMode;
    EXPECT_EQ(contents(notes), "mine\n");
    EXPECT_EQ(modeOf(notes), 0644u);
    EXPECT_EQ(contents(mine), mineBefore) << "nothing is written through the settings' link";
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
}

TEST_F(WatcherSession, ASettingsFileWithManyIgnoredSpotsIsWrittenSoItReadsBack)
{
    // About 8 MB as written here; indented it would be past what a start reads.
    QJsonArray spots;
    for (int i = 0; i < 115000; ++i) {
        const double x = 0.1234567890123 + i * 1e-9;
        spots.append(QJsonArray{x, x, 0.0123456789012, 0.0123456789012, 1});
    }
    const QString path = home_.filePath("config/peeklid/settings.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"watchOn", true}, {"watchLog", true}, {"watchIgnored", spots}})
                       .toJson(QJsonDocument::Compact));
    }
    QProcess& process = start(PEEKLID_BINARY, env_);
    // Reading 8 MB of settings takes a while on a busy machine.
    EXPECT_TRUE(eventually([&] { return watching(); }, 90000)) << "never watched";
    EXPECT_EQ(terminated(process), 0);

    EXPECT_LE(QFileInfo(path).size(), 16 * 1024 * 1024);
    EXPECT_TRUE(QDir(home_.filePath("config/peeklid")).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(settings().value("watchOn").toBool()) << "the file reads back whole";
}

TEST_F(WatcherSession, ATerminationSignalWhileStartingEndsTheRunCleanly)
{
    // A session bus that takes the connection and never answers holds the
    // start at a known step, with the application half built.
    const QString busPath = home_.filePath("held-bus");
    QLocalServer bus;
    ASSERT_TRUE(bus.listen(busPath));
    QProcessEnvironment env = env_;
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busPath);
    QProcess& process = start(PEEKLID_BINARY, env);
    ASSERT_TRUE(bus.waitForNewConnection(30000)) << "never asked for the session bus";
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    // The bus goes away: every connection is closed from now on.
    for (int turn = 0; turn < 300; ++turn) {
        while (QLocalSocket* connection = bus.nextPendingConnection())
            connection->abort();
        if (process.waitForFinished(50))
            break;
        bus.waitForNewConnection(50);
    }
    ASSERT_EQ(process.state(), QProcess::NotRunning) << "still running after the termination signal";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(WatcherSession, ATerminationSignalWhileTheModelsLoadEndsTheRunAtOnce)
{
    // A model file that is a FIFO keeps the loading going until someone writes.
    const QString models = home_.filePath("models");
    ASSERT_TRUE(QDir().mkpath(models));
    const QString model = models + "/shape_predictor_68_face_landmarks.dat";
    ASSERT_EQ(::mkfifo(QFile::encodeName(model).constData(), 0600), 0);
    QProcessEnvironment env = env_;
    env.insert("PEEKLID_MODELS", models);
    QProcess& process = start(PEEKLID_BINARY, env);
    EXPECT_TRUE(eventually([&] { return watching(); })) << "never watched";
    // Opening for writing succeeds once the loading has the FIFO open.
    int writer = -1;
    const bool loading = eventually([&] {
        writer = ::open(QFile::encodeName(model).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0;
    });
    if (!loading)
        GTEST_SKIP() << "the models never started loading from the FIFO";
    EXPECT_EQ(terminated(process), 0);
    ::close(writer);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
