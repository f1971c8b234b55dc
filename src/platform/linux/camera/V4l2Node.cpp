/*
 * Answers questions about a video node from the links under /dev/v4l and from sysfs. Names come
 * from finding the link that resolves to the same node; the kind comes from the node's place in
 * the device tree, then from its USB port, and last from words in the camera's name. Files are
 * looked up below root_, but the paths handed back do not include it.
 */
#include "platform/linux/camera/V4l2Node.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

V4l2Node::V4l2Node(QString devicePath, QString root) : devicePath_(std::move(devicePath)), root_(std::move(root)) {}

// Gives the bare link name, or an empty string when the node does not exist or nothing points to
// it. Sorting by name makes the choice steady when several links match.
QString V4l2Node::linkTo(const QString& folder) const
{
    const QString target = QFileInfo(root_ + devicePath_).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir links(root_ + folder);
    // QDir::System is needed because these links lead to device files, which QDir::Files leaves
    // out.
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

namespace {
QByteArray readWord(const QString& path)
{
    QFile file(path);
    // Sysfs values end in a newline, hence the trim. A file that cannot be opened reads as empty,
    // which matches none of the words portKind() looks for.
    return file.open(QIODevice::ReadOnly) ? file.read(256).trimmed() : QByteArray();
}
}

std::optional<CameraDevice::Kind> V4l2Node::portKind(const QString& usbDevice)
{
    const QDir device(usbDevice);
    const QByteArray removable = readWord(device.filePath(QStringLiteral("removable")));
    if (removable == "fixed")
        return CameraDevice::Kind::builtIn;
    if (removable == "removable")
        return CameraDevice::Kind::external;
    // The port as the firmware describes it: how it is wired, and where it sits.
    const QByteArray wiring = readWord(device.filePath(QStringLiteral("port/connect_type")));
    if (wiring == "hardwired")
        return CameraDevice::Kind::builtIn;
    if (wiring == "hotplug")
        return CameraDevice::Kind::external;
    if (readWord(device.filePath(QStringLiteral("port/physical_location/lid"))) == "yes")
        return CameraDevice::Kind::builtIn;
    if (readWord(device.filePath(QStringLiteral("port/physical_location/dock"))) == "yes")
        return CameraDevice::Kind::external;
    return std::nullopt;
}

bool V4l2Node::namedBuiltIn(const QString& name)
{
    static const char* const words[] = {"integrated", "built-in", "builtin", "internal", "laptop", "facetime",
                                        "truevision", "true vision", "wide vision", "easycamera", "user facing",
                                        "user-facing", "front camera", "notebook"};
    for (const char* word : words)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

CameraDevice::Kind V4l2Node::kind(const QString& driver, const QString& name) const
{
    if (driver == QLatin1String("v4l2 loopback"))
        return CameraDevice::Kind::loopback;
    const QString node = QFileInfo(root_ + QStringLiteral("/sys/class/video4linux/") + QFileInfo(devicePath_).fileName())
                             .canonicalFilePath();
    // Without a sysfs entry only the name is left to judge by.
    if (node.isEmpty())
        return namedBuiltIn(name) ? CameraDevice::Kind::builtIn : CameraDevice::Kind::external;
    if (node.contains(QLatin1String("/devices/virtual/")))
        return CameraDevice::Kind::loopback;
    if (!node.contains(QLatin1String("/usb")))
        return CameraDevice::Kind::builtIn;
    // The USB device is the nearest folder above the node that says whether
    // its port is removable.
    for (QDir folder(node); folder.cdUp() && folder.path().contains(QLatin1String("/usb"));) {
        if (!QFileInfo::exists(folder.filePath(QStringLiteral("removable"))))
            continue;
        // A port that reports "unknown" and has no other hints gives no kind, and the names
        // decide.
        if (const auto kind = portKind(folder.path()))
            return *kind;
        const QString product = QString::fromUtf8(readWord(folder.filePath(QStringLiteral("product"))));
        return namedBuiltIn(name) || namedBuiltIn(product) ? CameraDevice::Kind::builtIn
                                                           : CameraDevice::Kind::external;
    }
    return namedBuiltIn(name) ? CameraDevice::Kind::builtIn : CameraDevice::Kind::external;
}
