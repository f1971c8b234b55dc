// Peeklid as a user runs it, on a real X server: a running copy, and further
// launches that hand it URLs. Each test has its own home and runtime folder.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The running copy's answer, taken apart: its process id, the screens it covers and the screens it
// knows of.
struct State {
    qint64 pid = 0;
    QStringList blurred;
    QStringList connected;
};

class ShellSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        const QString runtime = home_.filePath("run");
        ASSERT_TRUE(QDir().mkpath(runtime));
        // A runtime folder is meant to be open to its owner alone, so the permissions are narrowed
        // after mkpath.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // state() asks at this path, so it has to be the place where the binary listens under
        // XDG_RUNTIME_DIR.
        socket_ = runtime + "/peeklid.socket";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", home_.path());
        env_.insert("XDG_RUNTIME_DIR", runtime);
        env_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env_.insert("QT_QPA_PLATFORM", "xcb");
        // Keep away from the desktop session's bus and tray.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus"));
    }

    void TearDown() override
    {
        for (auto& process : running_) {
            if (process->state() == QProcess::NotRunning)
                continue;
            // Asks politely first and kills only after five seconds. The second wait collects the
            // process before its home folder is removed.
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts a copy that keeps running and waits until it answers.
    QProcess& start(const QString& program = PEEKLID_BINARY)
    {
        running_.push_back(std::make_unique<QProcess>());
        QProcess& process = *running_.back();
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {});
        // Started means only that the process exists. It may not answer yet, so the tests call
        // waitFor(answers) before sending it anything that needs a reply.
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }

    // Runs a launch to its end and gives its exit status.
    int launch(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(PEEKLID_BINARY, arguments);
        // A launch that hangs is killed after 30 seconds and reported as -1, the same as a crash.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Parses one line of blank-separated fields, such as "pid=42 blurred= connected=a,b". Gives
    // nullopt when no copy answers.
    std::optional<State> state() const
    {
        const auto text = SingleInstance::state(socket_);
        if (!text)
            return std::nullopt;
        State result;
        for (const QString& field : text->split(' ')) {
            const QString value = field.section('=', 1);
            // Skipping empty parts makes "blurred=" an empty list; otherwise it would hold one
            // empty string and look like a covered screen.
            const QStringList list = value.split(',', Qt::SkipEmptyParts);
            if (field.startsWith("pid="))
                result.pid = value.toLongLong();
            else if (field.startsWith("blurred="))
                result.blurred = list;
            else if (field.startsWith("connected="))
                result.connected = list;
        }
        return result;
    }

    // Polls until the running copy's state passes `check`; gives the last state seen.
    std::optional<State> waitFor(const std::function<bool(const State&)>& check, int timeoutMs = 30000) const
    {
        QElapsedTimer timer;
        timer.start();
        std::optional<State> last;
        while (timer.elapsed() < timeoutMs) {
            last = state();
            if (last && check(*last))
                return last;
            QThread::msleep(50);
        }
        // After a timeout this is a state that failed the check, or nothing at all, so callers
        // have to test the result again.
        return last;
    }

    QTemporaryDir home_;
    QString socket_;
    QProcessEnvironment env_;
    // Held by pointer, so the reference start() returns stays valid when a second copy is added.
    std::vector<std::unique_ptr<QProcess>> running_;
};

bool answers(const State&) { return true; }

TEST_F(ShellSession, BlurForSecondsCoversEveryScreenThenShowsThem)
{
    QProcess& first = start();
    const auto ready = waitFor(answers);
    ASSERT_TRUE(ready) << "the first copy never answered";
    ASSERT_FALSE(ready->connected.isEmpty());
    EXPECT_TRUE(ready->blurred.isEmpty());

    // Started before the launch, so it can't run short: the covers can't have appeared earlier
    // than this.
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    EXPECT_EQ(launch({"peeklid://blur?seconds=2"}), 0);
    // Read without waiting, so the launch may exit only after the running copy has acted on the
    // URL.
    const auto blurred = state();
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pid, first.processId());
    EXPECT_EQ(blurred->blurred, blurred->connected) << "every screen is covered";

    const auto shown = waitFor([](const State& s) { return s.blurred.isEmpty(); });
    ASSERT_TRUE(shown && shown->blurred.isEmpty()) << "the covers never went away";
    EXPECT_GE(sinceAsked.elapsed(), 2000) << "shown before the two seconds were up";
}

TEST_F(ShellSession, ShowUrlShowsTheBlurredScreens)
{
    start();
    ASSERT_TRUE(waitFor(answers));
    EXPECT_EQ(launch({"peeklid://blur"}), 0);
    // Checked first, because the next line dereferences the result.
    ASSERT_TRUE(state());
    EXPECT_FALSE(state()->blurred.isEmpty());
    EXPECT_EQ(launch({"peeklid://show"}), 0);
    EXPECT_TRUE(state()->blurred.isEmpty());
}

TEST_F(ShellSession, ASecondPlainLaunchLeavesOneRunningCopy)
{
    QProcess& first = start();
    ASSERT_TRUE(waitFor(answers));
    EXPECT_EQ(launch({}), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    const auto now = state();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, first.processId());
}

TEST_F(ShellSession, AnotherExecutableTakesOver)
{
    QProcess& first = start();
    ASSERT_TRUE(waitFor(answers));
    const QString copy = home_.filePath("peeklid");
    // QFile::copy keeps the permissions, so the copy can be run. Its contents are the same and
    // only its path differs, yet that is enough for it to take over.
    ASSERT_TRUE(QFile::copy(PEEKLID_BINARY, copy));
    QProcess& second = start(copy);
    EXPECT_TRUE(first.waitForFinished(30000)) << "the older copy did not step aside";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // Waits for the second copy's own process id, since an answer alone could come from either
    // copy during the handover.
    const auto now = waitFor([&](const State& s) { return s.pid == second.processId(); });
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, second.processId());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest has already taken its own flags out of argc and argv by now.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
