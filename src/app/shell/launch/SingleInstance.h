#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

// One running copy per user. The running copy listens on a socket in the user's
// runtime folder; a new launch of the same executable hands it its URLs (or asks
// it to reopen) and leaves, while a launch of another executable (an upgrade,
// a rebuild) asks it to quit and takes over.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    struct Request {
        enum class Kind { open, reopen, state };
        Kind kind = Kind::reopen;
        QStringList urls;
    };
    // Acts on a request from a new launch, each on a turn of the event loop of its
    // own (links one at a time); the text goes back to the caller.
    using Handler = std::function<QString(const Request&)>;

    enum class HandOff {
        none,     // nobody listens: start
        handed,   // the running copy took the URLs: leave
        replaced, // the running copy (another executable) quit: start
        failed,   // a copy runs but does not answer: leave with an error
        refused,  // a copy runs but takes no such hand-off: leave with the reason
    };

    // What one hand-off may carry: the running copy runs each link on a turn
    // of its own, and a batch larger than this is no one's intent.
    static constexpr int mostLinks = 100;
    static constexpr qsizetype longestMessage = 256 * 1024;

    // "peeklid.socket" in $XDG_RUNTIME_DIR, or in a private folder in the temporary
    // folder when there is no usable runtime folder; empty when neither is safe.
    static QString socketPath();
    // This executable: its path and the file it was started from.
    static QString identity();

    // Before the application exists: gives the URLs (none: reopen) to a running
    // copy. When it refuses them, `refusal` says what was refused, in one line.
    // Without an identity (a launch that cannot start itself) the running copy
    // never steps aside.
    static HandOff handOff(const QString& path, const QString& identity, const QStringList& urls,
                           QString* refusal = nullptr);
    // Asks the running copy for its state; none when no copy answers.
    static std::optional<QString> state(const QString& path);

    // `quit` ends this copy when a newer executable takes over.
    SingleInstance(QString path, QString identity, Handler handler, std::function<void()> quit);
    ~SingleInstance() override;

    // Starts listening, replacing a socket left behind by a copy that died.
    bool listen();

private:
    // A request waiting for its turn, and where its answer goes (state only).
    struct Pending {
        Request request;
        QPointer<QLocalSocket> replyTo;
    };

    void accept(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& message);
    void enqueue(Pending pending);
    void scheduleTurn();
    void runNext();

    QString path_;
    QString identity_;
    Handler handler_;
    std::function<void()> quit_;
    std::unique_ptr<QLocalServer> server_;
    // Connections accepted and not yet gone.
    int held_ = 0;
    // Requests run one per turn of the event loop, in the order they came.
    std::deque<Pending> pending_;
    bool turnScheduled_ = false;
};
