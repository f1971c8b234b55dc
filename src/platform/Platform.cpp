#include "platform/Platform.h"

#include <QtGlobal>

namespace {
Platform::Services& installed()
{
    static Platform::Services services;
    return services;
}

template <class T>
T& need(T* service, const char* name)
{
    if (!service)
        qFatal("The platform's %s was used before it was installed", name);
    return *service;
}

template <class T>
void replace(T*& slot, T* service)
{
    if (service)
        slot = service;
}
}

Defaults& Platform::defaults() { return need(installed().defaults, "settings"); }
Screens& Platform::screens() { return need(installed().screens, "screens"); }
Clock& Platform::clock() { return need(installed().clock, "clock"); }
Queue& Platform::mainQueue() { return need(installed().mainQueue, "main queue"); }
GlobalKeys& Platform::globalKeys() { return need(installed().globalKeys, "global keys"); }
KeyboardLayout& Platform::keyboardLayout() { return need(installed().keyboardLayout, "keyboard layout"); }

void Platform::install(const Services& services)
{
    auto& s = installed();
    replace(s.defaults, services.defaults);
    replace(s.screens, services.screens);
    replace(s.clock, services.clock);
    replace(s.mainQueue, services.mainQueue);
    replace(s.globalKeys, services.globalKeys);
    replace(s.keyboardLayout, services.keyboardLayout);
}

void Platform::uninstall() { installed() = {}; }
