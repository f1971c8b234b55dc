/*
 * Chooses the settings program for the current desktop and starts it. command() decides from its
 * arguments alone, while open() supplies the real environment and path lookup.
 */
#include "platform/linux/camera/CameraPrivacySettings.h"

#include <QProcess>
#include <QStandardPaths>

QStringList CameraPrivacySettings::command(const QString& desktops, const std::function<bool(const QString&)>& installed)
{
    const QString settings = QStringLiteral("gnome-control-center");
    // GNOME Settings runs only inside GNOME (and its Unity and Ubuntu flavours).
    for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The variable may name several desktops, so "ubuntu:GNOME" matches on its second entry.
        const bool gnome = desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
                           desktop.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0;
        if (gnome && installed(settings))
            return {settings, QStringLiteral("camera")};
    }
    return {};
}

void CameraPrivacySettings::open()
{
    const QStringList found = command(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), [](const QString& program) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    });
    // Detached, so the settings window can outlive this application.
    if (!found.isEmpty())
        QProcess::startDetached(found.front(), found.mid(1));
}
