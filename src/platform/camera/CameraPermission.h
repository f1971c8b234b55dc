#pragma once

// Whether this user may use a camera at all. Asked before the camera starts
// and by the menu's watch switch.
class CameraPermission {
public:
    enum class Status {
        // Some camera can be opened by this user.
        authorized,
        // Cameras exist but this user may open none of them.
        noAccess,
        // There is no camera.
        noCamera,
    };

    virtual ~CameraPermission() = default;
    virtual Status status() const = 0;
};
