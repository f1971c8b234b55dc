// A media player for tests: it plays nothing, but answers on the session bus as
// a player would. Usage: mpris_test_player NAME [Playing|Paused|Stopped]
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdio>

namespace {
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
}

// Offers the general player interface on the object given as parent, which also owns the adaptor.
class PlayerRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool CanQuit READ canQuit)
public:
    explicit PlayerRoot(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return QStringLiteral("Test Player"); }
    bool canQuit() const { return true; }
public Q_SLOTS:
    void Quit() { QCoreApplication::quit(); }
    void Raise() {}
};

// Keeps the one piece of state, the playback status. Each slot that changes it goes through set(),
// so listeners hear of it.
class Player final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanControl READ yes)
public:
    Player(QObject* parent, QString status) : QDBusAbstractAdaptor(parent), status_(std::move(status)) {}
    QString playbackStatus() const { return status_; }
    bool yes() const { return true; }
public Q_SLOTS:
    void Play() { set(QStringLiteral("Playing")); }
    void Pause() { set(QStringLiteral("Paused")); }
    // Only Playing turns into Paused; Stopped goes to Playing, just as Paused does.
    void PlayPause() { set(status_ == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing")); }
    void Stop() { set(QStringLiteral("Stopped")); }

private:
    void set(const QString& status)
    {
        // Stored before the signal goes out, so a listener that reads the property in return gets
        // the new value.
        status_ = status;
        // Qt's adaptors do not announce property changes on their own, so the standard signal is
        // built by hand: the interface, the changed values and an empty list of invalidated names.
        auto changed = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.mpris.MediaPlayer2.Player")
                << QVariantMap{{QStringLiteral("PlaybackStatus"), status}} << QStringList{};
        QDBusConnection::sessionBus().send(changed);
    }

    QString status_;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: mpris_test_player NAME [Playing|Paused|Stopped]\n", stderr);
        return 2;
    }
    QObject object;
    // The adaptors must hang on the object before it is registered, and it deletes them at the
    // end.
    new PlayerRoot(&object);
    new Player(&object, args.size() > 2 ? args.at(2) : QStringLiteral("Playing"));
    auto bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so whoever sees the name appear can already call
    // the player. A name that is taken also ends up here, with exit code 1.
    if (!bus.registerObject(kPath, &object) ||
        !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + args.at(1))) {
        std::fputs("mpris_test_player: the session bus is not reachable\n", stderr);
        return 1;
    }
    return QCoreApplication::exec();
}

#include "MprisTestPlayer.moc"
