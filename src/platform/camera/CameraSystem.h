#pragma once

#include "platform/camera/CameraDevice.h"

#include <functional>
#include <vector>

// The cameras connected to the computer. Main queue only.
class CameraSystem {
public:
    enum class Change { connected, disconnected };
    using Listener = std::function<void(Change)>;

    virtual ~CameraSystem() = default;

    // In the system's order.
    virtual std::vector<CameraDevice> devices() = 0;
    // Called on the main queue after a camera was plugged in or out.
    virtual void onChange(Listener listener) = 0;
    // Opens the desktop's camera privacy settings where it has them.
    virtual void openPrivacySettings() = 0;
};
