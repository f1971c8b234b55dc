#pragma once

#include "platform/CameraDevice.h"

#include <QString>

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
    // a camera on a fixed USB port or not on USB at all; else external.
    CameraDevice::Kind kind(const QString& driver) const;

private:
    QString linkTo(const QString& folder) const;

    QString devicePath_;
    QString root_;
};
