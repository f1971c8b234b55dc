#include "app/shell/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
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
    EXPECT_EQ(whileServing([&] { return SingleInstance::state(path); }), std::optional<QString>("fine thanks"));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, SingleInstance::Request::Kind::open);
    EXPECT_EQ(requests[0].urls, urls);
    EXPECT_EQ(requests[1].kind, SingleInstance::Request::Kind::reopen);
    EXPECT_EQ(requests[2].kind, SingleInstance::Request::Kind::state);
    EXPECT_EQ(quits, 0);

    // Another executable: this copy steps aside and its socket goes away.
    EXPECT_EQ(whileServing([&] { return SingleInstance::handOff(path, "newer", {"peeklid://blur"}); }),
              SingleInstance::HandOff::replaced);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(requests.size(), 3u) << "the newer copy acts on its URLs itself";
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
