#pragma once

// The settings window, created on first use and kept.
class SettingsWindow {
public:
    // Brings the settings window to the front.
    static void show();
};
