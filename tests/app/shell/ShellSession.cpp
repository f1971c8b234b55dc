// Peeklid as a user runs it, on a real X server: a running copy, and further
// launches that hand it URLs. Each test has its own home and runtime folder.
#include "app/shell/launch/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRegion>
#include <QThread>

#include "support/PeeklidHome.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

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
        // Keep away from the desktop session's bus and tray.
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus"));
    }

    void TearDown() override
    {
        for (auto& process : running_) {
            if (process->state() == QProcess::NotRunning)
                continue;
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
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }

    // Runs a launch to its end and gives its exit status.
    int launch(const QStringList& arguments) { return home_.launch(PEEKLID_BINARY, arguments); }

    struct Outcome {
        int exit = -1;
        QString err;
        QString out;
    };
    // Runs a launch to its end in `env`, keeping what it wrote to standard error.
    Outcome launchIn(const QProcessEnvironment& env, const QStringList& arguments,
                     const QString& program = PEEKLID_BINARY)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError()),
                QString::fromLocal8Bit(process.readAllStandardOutput())};
    }
    // This test's environment without any display.
    QProcessEnvironment headless() const
    {
        QProcessEnvironment env = env_;
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    std::optional<State> state() const
    {
        const auto text = SingleInstance::state(socket_);
        if (!text)
            return std::nullopt;
        State result;
        for (const QString& field : text->split(' ')) {
            const QString value = field.section('=', 1);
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
        return last;
    }

    PeeklidHome home_;
    const QString& socket_ = home_.socket();
    QProcessEnvironment& env_ = home_.env;
    std::vector<std::unique_ptr<QProcess>> running_;
};

bool answers(const State&) { return true; }

// Peeklid's cover windows as the X server has them: override-redirect windows
// named "Peeklid" straight under the root.
struct XCovers {
    QRect root;
    // Where covers are mapped and not see-through.
    QRegion shown;
    // Every mapped window above a shown cover is one of Peeklid's buttons.
    bool onTop = true;
};

QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                         nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

std::optional<XCovers> xCovers()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    XCovers result;
    result.root = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    auto* opacityReply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 22, "_NET_WM_WINDOW_OPACITY"), nullptr);
    const xcb_atom_t opacityAtom = opacityReply ? opacityReply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(opacityReply);
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
    bool otherAbove = false;
    // Children come bottom first: walk down from the top.
    for (int i = tree ? xcb_query_tree_children_length(tree) : 0; i-- > 0;) {
        const xcb_window_t window = children[i];
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const bool overrideRedirect = attributes && attributes->override_redirect;
        std::free(attributes);
        if (!viewable)
            continue;
        const QByteArray name = property(c, window, XCB_ATOM_WM_NAME);
        if (name == "Peeklid button")
            continue;
        const QByteArray opacity = property(c, window, opacityAtom);
        const bool clear = opacity.size() == 4 && *reinterpret_cast<const uint32_t*>(opacity.constData()) == 0;
        if (overrideRedirect && name == "Peeklid" && !clear) {
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
            if (geometry)
                result.shown += QRect(geometry->x, geometry->y, geometry->width, geometry->height);
            std::free(geometry);
            result.onTop = result.onTop && !otherAbove;
        } else {
            otherAbove = true;
        }
    }
    std::free(tree);
    xcb_disconnect(c);
    return result;
}

TEST_F(ShellSession, BlurForSecondsCoversEveryScreenThenShowsThem)
{
    QProcess& first = start();
    const auto ready = waitFor(answers);
    ASSERT_TRUE(ready) << "the first copy never answered";
    ASSERT_FALSE(ready->connected.isEmpty());
    EXPECT_TRUE(ready->blurred.isEmpty());
    const auto before = xCovers();
    ASSERT_TRUE(before) << "no X server";
    EXPECT_TRUE(before->shown.isEmpty()) << "a cover is on the screen before any blur";

    QElapsedTimer sinceAsked;
    sinceAsked.start();
    EXPECT_EQ(launch({"peeklid://blur?seconds=2"}), 0);
    const auto blurred = state();
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pid, first.processId());
    EXPECT_EQ(blurred->blurred, blurred->connected) << "every screen is covered";
    const auto covered = xCovers();
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->shown.intersected(covered->root), QRegion(covered->root)) << "the covers hide the whole screen";
    EXPECT_TRUE(covered->onTop) << "a window lies above the covers";

    const auto shown = waitFor([](const State& s) { return s.blurred.isEmpty(); });
    ASSERT_TRUE(shown && shown->blurred.isEmpty()) << "the covers never went away";
    EXPECT_GE(sinceAsked.elapsed(), 2000) << "shown before the two seconds were up";
    // The fade out, if any, takes a moment after the blurred set is empty.
    QElapsedTimer fading;
    fading.start();
    auto after = xCovers();
    while (after && !after->shown.isEmpty() && fading.elapsed() < 5000) {
        QThread::msleep(20);
        after = xCovers();
    }
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->shown.isEmpty()) << "a cover stays on the screen after the blur ended";
}

TEST_F(ShellSession, ShowUrlShowsTheBlurredScreens)
{
    start();
    ASSERT_TRUE(waitFor(answers));
    EXPECT_EQ(launch({"peeklid://blur"}), 0);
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
    ASSERT_TRUE(QFile::copy(PEEKLID_BINARY, copy));
    QProcess& second = start(copy);
    EXPECT_TRUE(first.waitForFinished(30000)) << "the older copy did not step aside";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const auto now = waitFor([&](const State& s) { return s.pid == second.processId(); });
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, second.processId());
}

// Without a display Peeklid says in one line what it needs, instead of an
// abort with a note about reinstalling.
TEST_F(ShellSession, WithoutADisplayOneLineSaysAnX11SessionIsNeeded)
{
    const Outcome unset = launchIn(headless(), {});
    EXPECT_EQ(unset.exit, 1);
    EXPECT_EQ(unset.err, "Peeklid needs an X11 session: DISPLAY is not set.\n");

    QProcessEnvironment gone = headless();
    gone.insert("DISPLAY", ":97");
    const Outcome unreachable = launchIn(gone, {});
    EXPECT_EQ(unreachable.exit, 1);
    EXPECT_EQ(unreachable.err, "Peeklid needs an X11 session: cannot open the display :97.\n");
    EXPECT_FALSE(QFile::exists(socket_)) << "nothing was started";
}

// Asking for the usage or the version prints it and ends, with or without a
// display or a running copy, and touches nothing.
TEST_F(ShellSession, HelpAndVersionPrintAndExit)
{
    const Outcome help = launchIn(headless(), {"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: peeklid")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--report today|yesterday|week|month|all PATH"));
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(QFile::exists(socket_)) << "nothing was started";

    start();
    ASSERT_TRUE(waitFor(answers));
    const Outcome version = launchIn(env_, {"--version"});
    EXPECT_EQ(version.exit, 0);
    EXPECT_TRUE(QRegularExpression("^peeklid \\d+\\.\\d+\\S*\n$").match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_EQ(version.err, "");
}

// Handing links to the running copy needs no display, even from another
// executable, which then does not ask the running copy to step aside.
TEST_F(ShellSession, WithoutADisplayLinksStillReachTheRunningCopy)
{
    QProcess& first = start();
    ASSERT_TRUE(waitFor(answers));
    const QString copy = home_.filePath("peeklid");
    ASSERT_TRUE(QFile::copy(PEEKLID_BINARY, copy));
    const Outcome handed = launchIn(headless(), {"peeklid://blur"}, copy);
    EXPECT_EQ(handed.exit, 0) << handed.err.toStdString();
    const auto now = state();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, first.processId());
    EXPECT_EQ(now->blurred, now->connected);
}

// A batch too large for one hand-off is refused with a line saying so; the
// running copy carries on.
TEST_F(ShellSession, TooManyLinksAreRefusedWithALine)
{
    start();
    ASSERT_TRUE(waitFor(answers));
    const Outcome refused = launchIn(env_, QStringList(150, "peeklid://blur"));
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.err, "Peeklid is already running and takes at most 100 links at once; these 150 links were "
                           "not handed over.\n");
    const auto now = state();
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->blurred.isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
