#pragma once

class Clock;
class Defaults;
class GlobalKeys;
class KeyboardLayout;
class Queue;
class Screens;

// The process-wide platform services, as the application's composition root
// (or a test's fixture) installed them. Nothing is built on demand: reaching
// for a service that was never installed stops the process with its name.
class Platform {
public:
    struct Services {
        Defaults* defaults = nullptr;
        Screens* screens = nullptr;
        Clock* clock = nullptr;
        Queue* mainQueue = nullptr;
        GlobalKeys* globalKeys = nullptr;
        KeyboardLayout* keyboardLayout = nullptr;
    };

    static Defaults& defaults();
    static Screens& screens();
    static Clock& clock();
    static Queue& mainQueue();
    static GlobalKeys& globalKeys();
    static KeyboardLayout& keyboardLayout();

    // Replaces the services that are set in `services`; the others stay.
    static void install(const Services& services);
    // Takes every service out again (before the services themselves go).
    static void uninstall();
};
