/*
 * Turns D-Bus signals about sleep, locking, session activity and screen savers into event(source,
 * flag), where true means that the reason to pause has begun and false that it has ended. The
 * constructor subscribes to the sleep and screen saver signals directly. The session takes a chain
 * of asynchronous calls: findSession gets an id if it has none, asks for the object path with it,
 * and followSession subscribes to that object. The replies arrive through the event loop, so
 * session events can start only some time after construction.
 */
#include "platform/linux/desktop/DBusPauseEvents.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// logind's name for "the session of whoever asks", for method calls only.
const QString kAutoSession = QStringLiteral("/org/freedesktop/login1/session/auto");

// Screen savers announce themselves under either name and path.
struct ScreenSaver {
    const char* path;
    const char* interface;
};
constexpr ScreenSaver kScreenSavers[] = {
    {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

// Runs `done` with the reply of an asynchronous call, on this thread, unless
// `context` is gone by then.
template <class Done>
void whenAnswered(QObject* context, const QDBusPendingCall& call, Done done)
{
    // The context is the watcher's parent, so destroying it drops the pending answer as well.
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        // Deletion has to wait for the event loop: this runs inside the watcher's own signal, and
        // `done` still reads the reply from it.
        watcher->deleteLater();
        done(*watcher);
    });
}

} // namespace

DBusPauseEvents::DBusPauseEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                                 QString sessionId)
    : system_(systemBus), session_(sessionBus)
{
    if (system_.isConnected()) {
        system_.connect(QString::fromLatin1(logindService), kManagerPath, kManager, QStringLiteral("PrepareForSleep"),
                        this, SLOT(prepareForSleep(bool)));
        // An unset variable leaves the id empty, which makes findSession ask logind instead.
        if (sessionId.isEmpty())
            sessionId = qEnvironmentVariable("XDG_SESSION_ID");
        findSession(sessionId);
    }
    // The empty service name accepts the signal from any sender. A screen saver that announces
    // itself on several of these paths causes one event for each, so the same state can be
    // reported repeatedly.
    if (session_.isConnected())
        for (const ScreenSaver& saver : kScreenSavers)
            session_.connect(QString(), QString::fromLatin1(saver.path), QString::fromLatin1(saver.interface),
                             QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
}

void DBusPauseEvents::findSession(QString sessionId)
{
    const QString service = QString::fromLatin1(logindService);
    if (sessionId.isEmpty()) {
        // Not started inside a session (a user service, say): ask logind which
        // session counts as ours, then look that one up.
        QDBusMessage ask = QDBusMessage::createMethodCall(service, kAutoSession, kProperties, QStringLiteral("Get"));
        ask << kSession << QStringLiteral("Id");
        whenAnswered(this, system_.asyncCall(ask), [this](QDBusPendingCallWatcher& call) {
            const QDBusPendingReply<QDBusVariant> reply = call;
            // Calling findSession again with an empty id would ask the same question endlessly, so
            // an empty answer ends the search just as an error does.
            if (reply.isValid() && !reply.value().variant().toString().isEmpty())
                findSession(reply.value().variant().toString());
        });
        return;
    }
    // The signals come from the session's real object path, which only this call gives; the id
    // alone is not enough to subscribe.
    QDBusMessage ask = QDBusMessage::createMethodCall(service, kManagerPath, kManager, QStringLiteral("GetSession"));
    ask << sessionId;
    whenAnswered(this, system_.asyncCall(ask), [this](QDBusPendingCallWatcher& call) {
        const QDBusPendingReply<QDBusObjectPath> reply = call;
        if (reply.isValid())
            followSession(reply.value().path());
    });
}

void DBusPauseEvents::followSession(const QString& path)
{
    // The first path wins: a second subscription would deliver each signal twice.
    if (path.isEmpty() || !sessionPath_.isEmpty())
        return;
    // Set before sessionFound() is emitted, so that its receivers can read the path, and before
    // readActive can run, which needs it.
    sessionPath_ = path;
    const QString service = QString::fromLatin1(logindService);
    system_.connect(service, path, kSession, QStringLiteral("Lock"), this, SLOT(locked()));
    system_.connect(service, path, kSession, QStringLiteral("Unlock"), this, SLOT(unlocked()));
    system_.connect(service, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    emit sessionFound();
}

// logind sends true just before the machine sleeps and false after it wakes, so the flag passes
// through unchanged.
void DBusPauseEvents::prepareForSleep(bool sleeping) { emit event(Source::sleep, sleeping); }

void DBusPauseEvents::locked() { emit event(Source::lock, true); }

void DBusPauseEvents::unlocked() { emit event(Source::lock, false); }

void DBusPauseEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                               const QStringList& invalidated)
{
    // The signal covers all interfaces of the object, and another one could have a property of the
    // same name.
    if (interface != kSession)
        return;
    // A change usually carries the new value, turned round here: Active = false gives a session
    // event with true. If only the name is listed as invalidated, the value has to be fetched.
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (active != changed.cend())
        emit event(Source::session, !active->toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        readActive();
}

void DBusPauseEvents::readActive()
{
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QString::fromLatin1(logindService), sessionPath_, kProperties, QStringLiteral("Get"));
    ask << kSession << QStringLiteral("Active");
    whenAnswered(this, system_.asyncCall(ask), [this](QDBusPendingCallWatcher& call) {
        const QDBusPendingReply<QDBusVariant> reply = call;
        // A failed read emits nothing, so receivers keep the last state they were told.
        if (reply.isValid())
            emit event(Source::session, !reply.value().variant().toBool());
    });
}

void DBusPauseEvents::screenSaverActiveChanged(bool active) { emit event(Source::screenSaver, active); }
