#pragma once

#include "windows/settings/SettingsServices.h"

#include <memory>

class SettingsView;

// The settings window: made on the first show and kept, hidden when closed,
// for as long as this lives (the application's one lives as long as Peeklid).
class SettingsWindow {
public:
    explicit SettingsWindow(SettingsServices services);
    ~SettingsWindow();

    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // The application's settings window, as its composition root built it.
    static SettingsWindow& shared();
    // Opens the application's settings window or brings it forward.
    static void show();

    // Opens the window, made and centred on the primary screen the first
    // time; later it only comes forward, where the user left it.
    void present();
    // None until the first present().
    SettingsView* view() const { return view_.get(); }

private:
    SettingsServices services_;
    std::unique_ptr<SettingsView> view_;
};
