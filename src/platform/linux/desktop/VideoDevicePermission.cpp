/*
 * Finds out whether the user may use a camera by trying the video nodes in a folder. status picks
 * the names and passes each path to the opener, which by default is openDevice; that turns the
 * results of stat and open into a Probe.
 */
#include "platform/linux/desktop/VideoDevicePermission.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

VideoDevicePermission::VideoDevicePermission(QString folder, Opener open)
    : folder_(std::move(folder)), open_(std::move(open))
{
}

CameraPermission::Status VideoDevicePermission::status() const
{
    static const QRegularExpression videoDevice(QStringLiteral("^video\\d+$"));
    bool refused = false;
    // Device nodes are listed only with QDir::System; Files alone would leave them out.
    const QStringList names = QDir(folder_).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!videoDevice.match(name).hasMatch())
            continue;
        switch (open_(QFile::encodeName(folder_ + QLatin1Char('/') + name))) {
        // One usable device is enough, so the rest are not opened.
        case Probe::opened: return Status::authorized;
        case Probe::refused: refused = true; break;
        case Probe::missing: break;
        }
    }
    // With video0 refused and video1 missing the answer is noAccess; with both missing it is
    // noCamera.
    return refused ? Status::noAccess : Status::noCamera;
}

VideoDevicePermission::Probe VideoDevicePermission::openDevice(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return Probe::missing;
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return Probe::opened;
    }
    switch (errno) {
    case EACCES:
    case EPERM: return Probe::refused;
    // In use by another program: this user may still use it.
    case EBUSY: return Probe::opened;
    // A node left behind by a camera that went away, or one that does not work.
    default: return Probe::missing;
    }
}
