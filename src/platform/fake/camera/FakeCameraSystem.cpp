/*
 * Changes the device list first and then calls the listeners in registration order, so they
 * already see the new list. Unplugging an unknown id still notifies.
 */
#include "platform/fake/camera/FakeCameraSystem.h"

#include <algorithm>

void FakeCameraSystem::plug(CameraDevice device)
{
    devices_.push_back(std::move(device));
    tell(Change::connected);
}

void FakeCameraSystem::unplug(const QString& id)
{
    std::erase_if(devices_, [&](const CameraDevice& device) { return device.id == id; });
    tell(Change::disconnected);
}

void FakeCameraSystem::tell(Change change)
{
    for (const Listener& listener : listeners_)
        listener(change);
}
