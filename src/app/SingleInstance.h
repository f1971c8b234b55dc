#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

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
    // Acts on a request from a new launch; the text goes back to the caller.
    using Handler = std::function<QString(const Request&)>;

    enum class HandOff {
        none,     // nobody listens: start
        handed,   // the running copy took the URLs: leave
        replaced, // the running copy (another executable) quit: start
        failed,   // a copy runs but does not answer: leave with an error
    };

    // "peeklid.socket" in $XDG_RUNTIME_DIR, or in a private folder in the temporary
    // folder when there is no usable runtime folder; empty when neither is safe.
    static QString socketPath();
    // This executable: its path and the file it was started from.
    static QString identity();

    // Before the application exists: gives the URLs (none: reopen) to a running copy.
    static HandOff handOff(const QString& path, const QString& identity, const QStringList& urls);
    // Asks the running copy for its state; none when no copy answers.
    static std::optional<QString> state(const QString& path);

    // `quit` ends this copy when a newer executable takes over.
    SingleInstance(QString path, QString identity, Handler handler, std::function<void()> quit);
    ~SingleInstance() override;

    // Starts listening, replacing a socket left behind by a copy that died.
    bool listen();

private:
    void accept(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& message);

    QString path_;
    QString identity_;
    Handler handler_;
    std::function<void()> quit_;
    std::unique_ptr<QLocalServer> server_;
    // Connections accepted and not yet gone.
    int held_ = 0;
};
