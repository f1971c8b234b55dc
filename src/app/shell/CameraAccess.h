#pragma once

#include <QString>

// Whether this user may use a camera.
class CameraAccess {
public:
    enum class Status {
        none,       // no video device at all
        authorized, // some video device can be opened
        denied,     // video devices exist, none can be opened by this user
    };

    static Status status();
    // The same for the video devices in a folder.
    static Status status(const QString& devices);
};
