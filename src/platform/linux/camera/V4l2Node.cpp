#include "platform/linux/camera/V4l2Node.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

V4l2Node::V4l2Node(QString devicePath, QString root) : devicePath_(std::move(devicePath)), root_(std::move(root)) {}

QString V4l2Node::linkTo(const QString& folder) const
{
    const QString target = QFileInfo(root_ + devicePath_).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir links(root_ + folder);
    for (const QFileInfo& link : links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.fileName();
    return {};
}

QString V4l2Node::stableId() const
{
    for (const char* folder : {"/dev/v4l/by-id", "/dev/v4l/by-path"})
        if (QString name = linkTo(QString::fromLatin1(folder)); !name.isEmpty())
            return name;
    return devicePath_;
}

QString V4l2Node::openPath() const
{
    const QString name = linkTo(QStringLiteral("/dev/v4l/by-id"));
    return name.isEmpty() ? devicePath_ : QStringLiteral("/dev/v4l/by-id/") + name;
}

CameraDevice::Kind V4l2Node::kind(const QString& driver) const
{
    if (driver == QLatin1String("v4l2 loopback"))
        return CameraDevice::Kind::loopback;
    const QString node = QFileInfo(root_ + QStringLiteral("/sys/class/video4linux/") + QFileInfo(devicePath_).fileName())
                             .canonicalFilePath();
    if (node.isEmpty())
        return CameraDevice::Kind::external;
    if (node.contains(QLatin1String("/devices/virtual/")))
        return CameraDevice::Kind::loopback;
    if (!node.contains(QLatin1String("/usb")))
        return CameraDevice::Kind::builtIn;
    // The USB device is the nearest folder above the node that says whether
    // its port is removable.
    for (QDir folder(node); folder.cdUp() && folder.path().contains(QLatin1String("/usb"));) {
        QFile removable(folder.filePath(QStringLiteral("removable")));
        if (removable.open(QIODevice::ReadOnly))
            return removable.readAll().trimmed() == "fixed" ? CameraDevice::Kind::builtIn : CameraDevice::Kind::external;
    }
    return CameraDevice::Kind::external;
}
