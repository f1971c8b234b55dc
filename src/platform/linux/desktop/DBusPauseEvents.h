#pragma once

#include "platform/desktop/PauseEvents.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Pause events from D-Bus: logind's PrepareForSleep on the system bus, this
// session's Lock and Unlock signals and its Active property (logind), and the
// screen saver's ActiveChanged on the session bus. Each is optional: a bus or
// service that is not there sends nothing and costs nothing. Nothing here
// waits for a bus.
class DBusPauseEvents final : public PauseEvents {
    Q_OBJECT
public:
    static constexpr const char* logindService = "org.freedesktop.login1";

    // `sessionId`: the logind session to follow; empty: the one this process
    // belongs to.
    DBusPauseEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus, QString sessionId = {});

    // The logind session object followed, once it is known.
    const QString& sessionPath() const { return sessionPath_; }

signals:
    // The session object was found and is followed.
    void sessionFound();

private slots:
    void prepareForSleep(bool sleeping);
    void locked();
    void unlocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void findSession(QString sessionId);
    void followSession(const QString& path);
    void readActive();

    QDBusConnection system_;
    QDBusConnection session_;
    QString sessionPath_;
};
