/*
 * Finds the media players on the bus, asks which are playing, and pauses or resumes them.
 * anyPlaying() lists the bus names and hands the players to askEach(), which queries them in
 * parallel and stores those playing in playing_. pause() works from that stored list, so it needs
 * an earlier answer from anyPlaying() to reach anyone, and it remembers the list in paused_ for
 * play().
 */
#include "platform/linux/sound/MprisMedia.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace {
const QString kPlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}

MprisMedia& MprisMedia::shared()
{
    // Allocated once and not deleted, so no destructor runs on it while the program shuts down.
    static MprisMedia* media = new MprisMedia(QDBusConnection::sessionBus());
    return *media;
}

MprisMedia::MprisMedia(const QDBusConnection& bus, int timeoutMs) : bus_(bus), timeoutMs_(timeoutMs) {}

// The reply comes after two rounds of calls, each limited by timeoutMs_, so at the default of 1000
// it can take about two seconds. If this object is destroyed first, its watchers go with it and
// the reply is not called.
void MprisMedia::anyPlaying(std::function<void(bool)> reply)
{
    const auto list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(list, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, reply = std::move(reply)](QDBusPendingCallWatcher* call) mutable {
                call->deleteLater();
                const QDBusPendingReply<QStringList> names = *call;
                QStringList players;
                // A failed listing leaves players empty, which is answered as nothing playing.
                if (!names.isError())
                    for (const QString& name : names.value())
                        if (name.startsWith(kPlayerPrefix))
                            players << name;
                askEach(players, std::move(reply));
            });
}

void MprisMedia::askEach(const QStringList& players, std::function<void(bool)> reply)
{
    // State shared by the parallel calls of one question; the lambdas keep it alive until the last
    // has finished. Overlapping questions have their own, and the one that finishes last sets
    // playing_.
    struct Gathering {
        qsizetype left = 0;
        QStringList playing;
        std::function<void(bool)> reply;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->left = players.size();
    gathering->reply = std::move(reply);
    auto done = [this, gathering] {
        // Stored before the reply, so that the callback can call pause() at once.
        playing_ = gathering->playing;
        gathering->reply(!playing_.isEmpty());
    };
    if (players.isEmpty()) {
        // Still answered on a later turn, like every other answer.
        QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        return;
    }
    for (const QString& player : players) {
        auto get = QDBusMessage::createMethodCall(player, kPlayerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"));
        get << kPlayerInterface << QStringLiteral("PlaybackStatus");
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, timeoutMs_), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [gathering, player, done](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    const QDBusPendingReply<QDBusVariant> status = *call;
                    if (!status.isError() && status.value().variant().toString() == QLatin1String("Playing"))
                        gathering->playing << player;
                    // Failed and timed out calls count down too. With three players, one of them
                    // silent, left still goes 3, 2, 1, 0 and the answer rests on the other two.
                    if (--gathering->left == 0)
                        done();
                });
    }
}

// True means that at least one message was handed to the bus, not that a player obeyed. An empty
// list gives false.
bool MprisMedia::send(const QStringList& players, const QString& command)
{
    bool sent = false;
    // The |= still sends to the remaining players after one success, which a short-circuiting ||
    // would not.
    for (const QString& player : players)
        sent |= bus_.send(QDBusMessage::createMethodCall(player, kPlayerPath, kPlayerInterface, command));
    return sent;
}

bool MprisMedia::pause()
{
    // Replaces the previous list, so play() resumes what the latest pause() addressed.
    paused_ = playing_;
    return send(paused_, QStringLiteral("Pause"));
}

bool MprisMedia::play()
{
    // Taking the list empties paused_, so a second play() without a new pause() sends nothing and
    // returns false.
    const QStringList players = std::exchange(paused_, {});
    return send(players, QStringLiteral("Play"));
}
