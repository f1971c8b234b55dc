#include "app/shell/launch/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <utility>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a blocking client on another thread while this one serves.
template <typename F>
auto whileServing(F client)
{
    auto result = std::async(std::launch::async, client);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// A socket file nobody listens on, as a copy that crashed leaves behind.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(SingleInstance, AStaleSocketIsTakenOverAndRequestsReachTheHandler)
{
    TempDir dir;
    const QString path = dir.file("peeklid.socket");
    leaveStaleSocket(path);
    EXPECT_EQ(SingleInstance::handOff(path, "me", {}), SingleInstance::HandOff::none);

    std::vector<SingleInstance::Request> requests;
    int quits = 0;
    SingleInstance instance(
        path, "me",
        [&](const SingleInstance::Request& request) {
            requests.push_back(request);
            return QStringLiteral("fine thanks");
        },
        [&] { ++quits; });
    ASSERT_TRUE(instance.listen());
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                          QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    const QStringList urls{"peeklid://blur?seconds=2", "peeklid://x y\nz"};
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "me", urls); }), SingleInstance::HandOff::handed);
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "me", {}); }), SingleInstance::HandOff::handed);
    // The state is answered in its turn, after the requests that came before it.
    EXPECT_EQ(whileServing([&] { return SingleInstance::state(path); }), std::optional<QString>("fine thanks"));
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, SingleInstance::Request::Kind::open);
    EXPECT_EQ(requests[0].urls, QStringList{urls[0]}) << "one link at a time";
    EXPECT_EQ(requests[1].kind, SingleInstance::Request::Kind::open);
    EXPECT_EQ(requests[1].urls, QStringList{urls[1]});
    EXPECT_EQ(requests[2].kind, SingleInstance::Request::Kind::reopen);
    EXPECT_EQ(requests[3].kind, SingleInstance::Request::Kind::state);
    EXPECT_EQ(quits, 0);

    // A launch without an identity (one that cannot start itself) hands its
    // links over and never asks this copy to step aside.
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, QString(), {"peeklid://show"}); }),
              SingleInstance::HandOff::handed);
    EXPECT_TRUE(whileServing([&] { return SingleInstance::state(path); }));
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[4].urls, QStringList{"peeklid://show"});
    EXPECT_EQ(quits, 0);

    // Another executable: this copy steps aside and its socket goes away.
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "newer", {"peeklid://blur"}); }),
              SingleInstance::HandOff::replaced);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(requests.size(), 6u) << "the newer copy acts on its URLs itself";
}

// A batch of links runs one link per turn of the event loop, so the running
// copy keeps drawing and answering while it works through them.
TEST(SingleInstance, LinksRunOnTurnsOfTheirOwn)
{
    TempDir dir;
    const QString path = dir.file("peeklid.socket");
    QStringList ran;
    int turns = 0;
    std::vector<int> turnsSeen;
    SingleInstance instance(
        path, "me",
        [&](const SingleInstance::Request& request) {
            ran += request.urls;
            turnsSeen.push_back(turns);
            // Counts once the loop has turned past this link.
            QTimer::singleShot(0, [&] { ++turns; });
            return QString();
        },
        [] {});
    ASSERT_TRUE(instance.listen());

    QStringList urls;
    for (int i = 0; i < SingleInstance::mostLinks; ++i)
        urls << QStringLiteral("peeklid://x?n=%1").arg(i);
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "me", urls); }), SingleInstance::HandOff::handed);
    EXPECT_EQ(whileServing([&] { return SingleInstance::state(path); }), std::optional<QString>(""));
    EXPECT_EQ(ran, urls);
    ASSERT_EQ(turnsSeen.size(), size_t(urls.size() + 1));
    for (size_t i = 1; i < turnsSeen.size(); ++i)
        EXPECT_GT(turnsSeen[i], turnsSeen[i - 1]) << "two links ran in one turn, at " << i;
}

struct RefusedCase {
    const char* name;
    QStringList urls;
    const char* refusal;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SingleInstanceRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Too many links, or too long a message, is refused before anything is sent,
// with a line that says what; without a running copy the launch runs them itself.
TEST_P(SingleInstanceRefuses, TooMuchForOneHandOff)
{
    const RefusedCase& c = GetParam();
    TempDir dir;
    const QString path = dir.file("peeklid.socket");
    EXPECT_EQ(SingleInstance::handOff(path, "me", c.urls), SingleInstance::HandOff::none);

    int handled = 0;
    SingleInstance instance(
        path, "me",
        [&](const SingleInstance::Request&) {
            ++handled;
            return QString();
        },
        [] {});
    ASSERT_TRUE(instance.listen());
    QString refusal;
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "me", c.urls, &refusal); }),
              SingleInstance::HandOff::refused);
    EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
    EXPECT_EQ(whileServing([&] { return SingleInstance::state(path); }), std::optional<QString>(""));
    EXPECT_EQ(handled, 1) << "only the state request";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleInstanceRefuses,
    ::testing::Values(RefusedCase{"tooManyLinks", QStringList(SingleInstance::mostLinks + 1, "peeklid://blur"),
                                  "Peeklid is already running and takes at most 100 links at once; these 101 links "
                                  "were not handed over."},
                      RefusedCase{"tooLong", QStringList(3, "peeklid://blur?" + QString(100 * 1024, 'x')),
                                  "Peeklid is already running and takes at most 256 KB of links at once; these "
                                  "301 KB were not handed over."}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends a raw message as any program could, and gives the whole reply.
QByteArray rawExchange(const QString& path, const QByteArray& message)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    QByteArray reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size()) {
        char buffer[256];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, n);
    }
    ::close(fd);
    return reply;
}

// The running copy holds to the same bound whoever sends the batch.
TEST(SingleInstance, TheRunningCopyRefusesTooManyLinksFromAnyone)
{
    TempDir dir;
    const QString path = dir.file("peeklid.socket");
    int handled = 0;
    SingleInstance instance(
        path, "me",
        [&](const SingleInstance::Request&) {
            ++handled;
            return QString();
        },
        [] {});
    ASSERT_TRUE(instance.listen());
    QByteArray message = "launch me\n";
    for (int i = 0; i <= SingleInstance::mostLinks; ++i)
        message += "open peeklid://blur\n";
    message += "end\n";
    EXPECT_EQ(whileServing([&] { return rawExchange(path, message); }), "refused\n");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

// A client in a process of its own (so that only the server's descriptors
// count against this process's limit) that opens `count` connections and holds
// them until it is killed. Gives its process id and a pipe that becomes
// readable once it has made its connections or could make no more.
std::pair<pid_t, int> holdConnections(const QString& path, int count)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    int ready[2];
    if (::pipe(ready) != 0)
        return {-1, -1};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only plain system calls from here on: the parent has threads. The
        // parent's descriptors go, the server's listening socket among them.
        const unsigned keep = unsigned(ready[1]);
        ::close_range(3, keep - 1, 0);
        ::close_range(keep + 1, ~0U, 0);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                break;
        }
        const char done = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &done, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    return {child, ready[0]};
}

bool readable(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0;
}

// A flood of connections that never say anything must not take the socket
// away: the next launch would find nobody and start a second copy.
TEST(SingleInstance, AConnectionFloodIsRefusedAndTheSocketStays)
{
    TempDir dir;
    const QString path = dir.file("peeklid.socket");
    SingleInstance instance(
        path, "me", [](const SingleInstance::Request&) { return QString(); }, [] {});
    ASSERT_TRUE(instance.listen());

    // Few descriptors to spare, so a server that holds every connection runs out.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                    std::filesystem::directory_iterator{});
    rlimit tight = previous;
    tight.rlim_cur = rlim_t(open + 100);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    auto relax = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &previous); });

    const auto [flood, done] = holdConnections(path, 300);
    ASSERT_GT(flood, 0);
    // The client waits in connect while the backlog is full: serve until it is through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!readable(done) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(readable(done)) << "the flood never got through";
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::kill(flood, SIGKILL);
    ::waitpid(flood, nullptr, 0);
    ::close(done);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::setrlimit(RLIMIT_NOFILE, &previous);
    relax.dismiss();

    EXPECT_TRUE(QFile::exists(path)) << "the socket file went away";
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "me", {"peeklid://blur"}); }),
              SingleInstance::HandOff::handed);
}

void restore(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

TEST(SingleInstance, TheSocketLivesOnlyInAPrivateRuntimeFolder)
{
    TempDir dir;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    qputenv("TMPDIR", QFile::encodeName(dir.file("tmp")));
    ASSERT_TRUE(QDir().mkpath(dir.file("tmp")));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(SingleInstance::socketPath(), dir.file("peeklid.socket"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString fallback = dir.file("tmp/peeklid-") + QString::number(::getuid());
    EXPECT_EQ(SingleInstance::socketPath(), fallback + "/peeklid.socket");
    EXPECT_EQ(QFile::permissions(fallback) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // A folder open to others at that place is refused.
    QFile::setPermissions(fallback, QFile::permissions(fallback) | QFileDevice::WriteOther);
    EXPECT_EQ(SingleInstance::socketPath(), QString());
    restore("XDG_RUNTIME_DIR", saved);
    restore("TMPDIR", savedTemp);
}

} // namespace
