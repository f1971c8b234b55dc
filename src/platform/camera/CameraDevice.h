#pragma once

#include "platform/camera/CameraFormat.h"

#include <QString>

#include <vector>

// A camera the watcher may use, as the camera system lists it.
struct CameraDevice {
    enum class Kind {
        testSource,  // a stand-in picture source set up for tests and demos
        builtIn,     // part of the computer: fixed to it, not to be unplugged
        external,    // plugged in
        loopback,    // a virtual camera fed by another program; never picked by itself
    };

    QString id;    // stable across restarts and plugging; what "watchCamera" stores
    QString name;  // for people
    Kind kind = Kind::external;
    // How the capture backend opens it; opaque to everyone else.
    QString source;
    // Empty when the device does not say, and the source picks its own.
    std::vector<CameraFormat> formats;

    bool builtIn() const { return kind == Kind::builtIn; }
    bool operator==(const CameraDevice&) const = default;
};
