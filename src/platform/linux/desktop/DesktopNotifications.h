#pragma once

#include <QDBusConnection>
#include <QString>

// Desktop notifications through the session's notification service
// (org.freedesktop.Notifications).
class DesktopNotifications {
public:
    // Sends one without waiting for the answer; false when no service runs.
    static bool send(const QDBusConnection& bus, const QString& title, const QString& text);
};
