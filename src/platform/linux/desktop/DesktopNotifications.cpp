/*
 * Builds one Notify call for the session's notification service and queues it on the given bus.
 */
#include "platform/linux/desktop/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

bool DesktopNotifications::send(const QDBusConnection& bus, const QString& title, const QString& text)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    // Asks the bus who is registered, which does wait for the bus. A service that would only start
    // on demand counts as absent.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    // app name, replaces id, icon, summary, body, actions, hints, timeout (-1: the server's default)
    call << QStringLiteral("Peeklid") << 0u << QStringLiteral("peeklid") << title << text << QStringList()
         << QVariantMap() << -1;
    // True means the message was queued, not that it was shown.
    return bus.send(call);
}
