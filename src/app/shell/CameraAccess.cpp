/*
 * Reads file types and permissions of the video nodes in a folder, without opening one, to tell a
 * missing camera from a forbidden one.
 */
#include "app/shell/CameraAccess.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

CameraAccess::Status CameraAccess::status() { return status(QStringLiteral("/dev")); }

CameraAccess::Status CameraAccess::status(const QString& devices)
{
    bool any = false;
    const QStringList names = QDir(devices).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(devices + QLatin1Char('/') + name);
        struct stat info {};
        // Skips nodes that vanished since the listing and ordinary files named alike, so neither
        // makes an absent camera look denied.
        if (::stat(path.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            continue;
        any = true;
        // Asking is enough: opening would wake the camera.
        if (::access(path.constData(), R_OK | W_OK) == 0)
            return Status::authorized;
    }
    return any ? Status::denied : Status::none;
}
