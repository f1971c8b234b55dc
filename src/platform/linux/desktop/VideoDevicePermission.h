#pragma once

#include "platform/camera/CameraPermission.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Camera permission on Linux: the user may use a camera when one of the video
// devices (/dev/video<n>) opens for reading and writing, as capturing needs.
// Opening without streaming leaves the camera off.
class VideoDevicePermission final : public CameraPermission {
public:
    // What opening one device node gave.
    enum class Probe {
        opened,
        // The node is there but this user may not open it.
        refused,
        // No working device behind the name.
        missing,
    };
    using Opener = std::function<Probe(const QByteArray& path)>;

    // The devices in `folder`, tried with `open`.
    explicit VideoDevicePermission(QString folder = QStringLiteral("/dev"), Opener open = openDevice);

    Status status() const override;

    // Opens a character device for reading and writing, and closes it again.
    static Probe openDevice(const QByteArray& path);

private:
    QString folder_;
    Opener open_;
};
