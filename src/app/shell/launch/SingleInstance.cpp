#include "app/shell/launch/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int answerWithinMs = 5000;
// Launches come one at a time; a few dozen at once is already a flood. Each
// connection held costs a file descriptor, and once none is left the server
// cannot accept and stops listening for good.
constexpr int mostConnections = 32;

QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }
QString decoded(const QByteArray& bytes) { return QUrl::fromPercentEncoding(bytes); }

// A folder only this user can enter: a real folder, ours, closed to others.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

enum class Connect { ok, nobody, error };

Connect connectTo(const QString& path, Fd& fd)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path))
        return Connect::error;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return Connect::ok;
    return errno == ENOENT || errno == ECONNREFUSED ? Connect::nobody : Connect::error;
}

// Sends one message and reads the reply up to its end; none when nobody listens
// or the reply does not come in time.
std::optional<QByteArray> exchange(const QString& path, const QByteArray& message, bool* nobody = nullptr)
{
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return std::nullopt;
    const Connect connected = connectTo(path, fd);
    if (nobody)
        *nobody = connected == Connect::nobody;
    if (connected != Connect::ok)
        return std::nullopt;
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd.get(), message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        sent += n;
    }
    QByteArray reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWithinMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd wait{fd.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return reply;
        reply.append(buffer, n);
        if (reply.size() > SingleInstance::longestMessage)
            return std::nullopt;
    }
}

bool anyoneListens(const QString& path)
{
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fd.get() >= 0 && connectTo(path, fd) == Connect::ok;
}
}

QString SingleInstance::socketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QStringLiteral("/peeklid.socket");
    // No runtime folder: a private folder of our own, refused when someone else
    // made it first.
    const QByteArray own = QFile::encodeName(QDir::tempPath() + QStringLiteral("/peeklid-") + QString::number(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(own))
        return {};
    return QFile::decodeName(own) + QStringLiteral("/peeklid.socket");
}

QString SingleInstance::identity()
{
    char target[4096];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof(target) - 1);
    const QString path = length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
    struct stat info {};
    if (::stat("/proc/self/exe", &info) != 0)
        return path;
    // The same path with another file behind it is another executable (a rebuild).
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(path)
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}

SingleInstance::HandOff SingleInstance::handOff(const QString& path, const QString& identity,
                                                const QStringList& urls, QString* refusal)
{
    if (path.isEmpty())
        return HandOff::none;
    QByteArray message;
    if (!identity.isEmpty())
        message += "launch " + encoded(identity) + '\n';
    if (urls.isEmpty())
        message += "reopen\n";
    for (const QString& url : urls)
        message += "open " + encoded(url) + '\n';
    message += "end\n";

    // Too much for the running copy to take; without one, this launch runs them itself.
    QString tooMuch;
    if (urls.size() > mostLinks)
        tooMuch = QStringLiteral("Peeklid is already running and takes at most %1 links at once; "
                                 "these %2 links were not handed over.")
                      .arg(mostLinks)
                      .arg(urls.size());
    else if (message.size() > longestMessage)
        tooMuch = QStringLiteral("Peeklid is already running and takes at most %1 KB of links at once; "
                                 "these %2 KB were not handed over.")
                      .arg(longestMessage / 1024)
                      .arg((message.size() + 1023) / 1024);
    if (!tooMuch.isEmpty()) {
        if (!anyoneListens(path))
            return HandOff::none;
        if (refusal)
            *refusal = tooMuch;
        return HandOff::refused;
    }

    bool nobody = false;
    const auto reply = exchange(path, message, &nobody);
    if (!reply)
        return nobody ? HandOff::none : HandOff::failed;
    if (reply->startsWith("ok"))
        return HandOff::handed;
    if (reply->startsWith("refused")) {
        if (refusal)
            *refusal = QStringLiteral("Peeklid is already running and refused these links.");
        return HandOff::refused;
    }
    if (!reply->startsWith("bye"))
        return HandOff::failed;
    // The other copy is on its way out; wait until its socket is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (anyoneListens(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return HandOff::failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return HandOff::replaced;
}

std::optional<QString> SingleInstance::state(const QString& path)
{
    const auto reply = exchange(path, "state\nend\n");
    if (!reply || !reply->startsWith("ok "))
        return std::nullopt;
    return decoded(reply->mid(3).trimmed());
}

SingleInstance::SingleInstance(QString path, QString identity, Handler handler, std::function<void()> quit)
    : path_(std::move(path)), identity_(std::move(identity)), handler_(std::move(handler)), quit_(std::move(quit))
{
}

SingleInstance::~SingleInstance()
{
    // The server deletes its connections, which count themselves out of this
    // object as they go: close it while this object is still whole.
    server_.reset();
}

bool SingleInstance::listen()
{
    if (path_.isEmpty()) {
        qWarning("Peeklid: no private folder for the instance socket; other launches will not find this one");
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever listened here before has gone (the launch asked first).
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        qWarning("Peeklid: cannot listen on %s: %s", qPrintable(path_), qPrintable(server_->errorString()));
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (held_ >= mostConnections) {
                // Refused at once, so its descriptor is free again right away.
                socket->abort();
                socket->deleteLater();
                continue;
            }
            accept(socket);
        }
    });
    return true;
}

void SingleInstance::accept(QLocalSocket* socket)
{
    ++held_;
    connect(socket, &QObject::destroyed, this, [this] { --held_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Only this user's own processes may drive the application.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::getuid()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QTimer::singleShot(answerWithinMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > longestMessage) {
            socket->abort();
            return;
        }
        if (buffer->endsWith("end\n")) {
            const QByteArray message = *buffer;
            buffer->clear();
            answer(socket, message);
        }
    });
}

void SingleInstance::answer(QLocalSocket* socket, const QByteArray& message)
{
    Request request;
    bool sawCommand = false;
    for (const QByteArray& line : message.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = space < 0 ? line : line.left(space);
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "launch" && decoded(argument) != identity_) {
            // A newer executable takes over: step aside.
            socket->write("bye\n");
            socket->flush();
            socket->disconnectFromServer();
            server_->close();
            QTimer::singleShot(0, this, [this] { quit_(); });
            return;
        }
        if (verb == "open") {
            request.kind = Request::Kind::open;
            request.urls << decoded(argument);
            sawCommand = true;
        } else if (verb == "reopen" || verb == "state") {
            request.kind = verb == "state" ? Request::Kind::state : Request::Kind::reopen;
            sawCommand = true;
        }
    }
    if (request.kind == Request::Kind::open && request.urls.size() > mostLinks) {
        socket->write("refused\n");
        socket->flush();
        socket->disconnectFromServer();
        return;
    }
    if (sawCommand && request.kind == Request::Kind::state) {
        // Answered in its turn, so it tells the state after what came before it.
        enqueue({request, socket});
        return;
    }
    if (sawCommand && request.kind == Request::Kind::open) {
        // One link per turn: a long batch never holds up the event loop.
        for (const QString& url : std::as_const(request.urls))
            enqueue({Request{Request::Kind::open, {url}}, nullptr});
    } else if (sawCommand) {
        enqueue({request, nullptr});
    }
    // The launch need not wait for the links to run.
    socket->write("ok \n");
    socket->flush();
    socket->disconnectFromServer();
}

void SingleInstance::enqueue(Pending pending)
{
    pending_.push_back(std::move(pending));
    scheduleTurn();
}

void SingleInstance::scheduleTurn()
{
    if (turnScheduled_ || pending_.empty())
        return;
    turnScheduled_ = true;
    QTimer::singleShot(0, this, &SingleInstance::runNext);
}

void SingleInstance::runNext()
{
    turnScheduled_ = false;
    if (pending_.empty())
        return;
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    const QString reply = handler_(next.request);
    // A caller that gave up has no socket any more.
    if (QLocalSocket* socket = next.replyTo.data()) {
        socket->write("ok " + encoded(reply) + '\n');
        socket->flush();
        socket->disconnectFromServer();
    }
    scheduleTurn();
}
