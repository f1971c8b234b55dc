#pragma once

#include "platform/camera/CameraDevice.h"

#include <QString>

#include <optional>

// What the system knows about a video device node (/dev/videoN) beyond what
// the device itself says: its stable name and where it sits. `root` stands in
// for the file system root in tests.
class V4l2Node {
public:
    explicit V4l2Node(QString devicePath, QString root = {});

    // The node's name under /dev/v4l/by-id, else under /dev/v4l/by-path, else
    // the device path itself.
    QString stableId() const;
    // The path to open: the by-id link where there is one, as it survives
    // renumbering.
    QString openPath() const;
    // Loopback for a virtual device (or the v4l2loopback driver); built-in for
    // a camera not on USB at all, or on a USB port the system calls fixed,
    // hard-wired or in the lid; on a port it knows nothing about (many laptops'
    // own cameras), built-in when the device's name or the USB product says so;
    // else external.
    CameraDevice::Kind kind(const QString& driver, const QString& name = {}) const;

    // Whether a camera's name is a laptop's own camera's: "Integrated Camera",
    // "HP TrueVision HD", "FaceTime HD Camera", "Lenovo EasyCamera", ...
    static bool namedBuiltIn(const QString& name);

private:
    QString linkTo(const QString& folder) const;
    // What the platform says of the USB port of the device in `usbDevice`:
    // built-in, external, or none when it does not know.
    static std::optional<CameraDevice::Kind> portKind(const QString& usbDevice);

    QString devicePath_;
    QString root_;
};
