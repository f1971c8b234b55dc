#pragma once

#include "platform/camera/CameraSystem.h"

#include <QString>

// Cameras a test plugs in and out by hand. Listeners are told at once.
class FakeCameraSystem final : public CameraSystem {
public:
    std::vector<CameraDevice> devices() override { return devices_; }
    void onChange(Listener listener) override { listeners_.push_back(std::move(listener)); }
    void openPrivacySettings() override { ++privacyOpened_; }

    // Sets the list without telling anyone.
    void setDevices(std::vector<CameraDevice> devices) { devices_ = std::move(devices); }
    void plug(CameraDevice device);
    void unplug(const QString& id);

    int privacyOpened() const { return privacyOpened_; }

private:
    void tell(Change change);

    std::vector<CameraDevice> devices_;
    std::vector<Listener> listeners_;
    int privacyOpened_ = 0;
};
