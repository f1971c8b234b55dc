/*
 * Holds one set of service pointers for the process. A getter fills its empty slot on the first
 * call and returns the same object from then on. install() writes into the same slots, so a fake
 * put there first keeps the getter from creating the real backend.
 */
#include "platform/Platform.h"

#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "platform/linux/MainQueue.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/VideoDevicePermission.h"
#include "platform/linux/XcbGlobalKeys.h"
#include "platform/linux/XkbKeyboardLayout.h"

namespace {
Platform::Services& installed()
{
    // Being local to the function, the set is ready even when a static initialiser in another file
    // calls a getter. Its null pointers mark the slots still to be filled.
    static Platform::Services services;
    return services;
}
}

Defaults& Platform::defaults()
{
    auto& s = installed();
    if (!s.defaults)
        s.defaults = new Defaults(Defaults::standardPath());
    return *s.defaults;
}

Screens& Platform::screens()
{
    auto& s = installed();
    if (!s.screens)
        s.screens = new QtScreens;
    return *s.screens;
}

Clock& Platform::clock()
{
    // Borrows the shared clock instead of making one, so callers of SystemClock::shared() use the
    // same object unless another was installed.
    auto& s = installed();
    if (!s.clock)
        s.clock = &SystemClock::shared();
    return *s.clock;
}

Queue& Platform::mainQueue()
{
    auto& s = installed();
    if (!s.mainQueue)
        s.mainQueue = &MainQueue::shared();
    return *s.mainQueue;
}

NotificationCenter& Platform::notifications()
{
    auto& s = installed();
    if (!s.notifications)
        s.notifications = &NotificationCenter::shared();
    return *s.notifications;
}

GlobalKeys& Platform::globalKeys()
{
    auto& s = installed();
    if (!s.globalKeys)
        s.globalKeys = new XcbGlobalKeys;
    return *s.globalKeys;
}

KeyboardLayout& Platform::keyboardLayout()
{
    auto& s = installed();
    if (!s.keyboardLayout)
        s.keyboardLayout = new XkbKeyboardLayout;
    return *s.keyboardLayout;
}

CameraPermission& Platform::cameraPermission()
{
    auto& s = installed();
    if (!s.cameraPermission)
        s.cameraPermission = new VideoDevicePermission;
    return *s.cameraPermission;
}

// A null field means no change, so a slot cannot be emptied again here. The replaced object is not
// deleted, and references handed out earlier still lead to it.
void Platform::install(const Services& services)
{
    auto& s = installed();
    if (services.defaults)
        s.defaults = services.defaults;
    if (services.screens)
        s.screens = services.screens;
    if (services.clock)
        s.clock = services.clock;
    if (services.mainQueue)
        s.mainQueue = services.mainQueue;
    if (services.notifications)
        s.notifications = services.notifications;
    if (services.globalKeys)
        s.globalKeys = services.globalKeys;
    if (services.keyboardLayout)
        s.keyboardLayout = services.keyboardLayout;
    if (services.cameraPermission)
        s.cameraPermission = services.cameraPermission;
}
