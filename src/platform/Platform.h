#pragma once

class CameraPermission;
class Clock;
class Defaults;
class GlobalKeys;
class KeyboardLayout;
class NotificationCenter;
class Queue;
class Screens;

// The process-wide platform services that the components' shared instances are
// built on: the real backends, created on first use. A test that needs a shared
// instance installs fakes first, before anything reaches for them.
class Platform {
public:
    struct Services {
        Defaults* defaults = nullptr;
        Screens* screens = nullptr;
        Clock* clock = nullptr;
        Queue* mainQueue = nullptr;
        NotificationCenter* notifications = nullptr;
        GlobalKeys* globalKeys = nullptr;
        KeyboardLayout* keyboardLayout = nullptr;
        CameraPermission* cameraPermission = nullptr;
    };

    static Defaults& defaults();
    static Screens& screens();
    static Clock& clock();
    static Queue& mainQueue();
    static NotificationCenter& notifications();
    static GlobalKeys& globalKeys();
    static KeyboardLayout& keyboardLayout();
    static CameraPermission& cameraPermission();

    // Replaces the services that are set in `services`; the others stay.
    static void install(const Services& services);
};
