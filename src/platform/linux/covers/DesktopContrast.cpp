/*
 * Keeps one flag in step with the desktop portal's contrast setting over D-Bus. The constructor
 * subscribes to changes and asks for the current value without waiting, so the flag is false until
 * the reply comes. Reply and change signal both pass through isHigh() and set(), which reports
 * real changes only.
 */
#include "platform/linux/covers/DesktopContrast.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString contrastKey = QStringLiteral("contrast");

// The portal wraps values in one or two variants.
bool isHigh(QVariant value)
{
    // Unwraps however many layers there are. A value that is not a number then converts to 0,
    // which is not high.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}

// Only a running session bus: asking for one must never start a bus daemon.
bool sessionBusRuns()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}
}

DesktopContrast& DesktopContrast::shared()
{
    // Never deleted, so that no destructor runs at exit after the application object and the bus
    // are gone.
    static DesktopContrast* contrast = new DesktopContrast;
    return *contrast;
}

DesktopContrast::DesktopContrast()
{
    if (!sessionBusRuns())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before reading, so a change between the two is not lost.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << group << contrastKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QVariant> reply = *call;
        // An error, such as no portal running, leaves the flag as it was.
        if (!reply.isError())
            set(isHigh(reply.value()));
        call->deleteLater();
    });
}

void DesktopContrast::settingChanged(const QString& changedGroup, const QString& key, const QDBusVariant& value)
{
    if (changedGroup == group && key == contrastKey)
        set(isHigh(value.variant()));
}

void DesktopContrast::set(bool high)
{
    // The first reply emits nothing when it confirms the initial false.
    if (high == high_)
        return;
    high_ = high;
    emit changed();
}
