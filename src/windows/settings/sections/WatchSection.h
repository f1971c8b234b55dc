#pragma once

#include "windows/settings/rows/Caption.h"
#include "windows/settings/sections/FormSection.h"

struct SettingsServices;
class CheckRow;
class PickerRow;
class Prefs;
class QPushButton;
class ReportRow;
class ScreensModel;
class TitledRow;
class WatcherState;

// "Someone looking": watching and what the watcher is doing, its sensitivity
// and gestures, the user's face, the camera and its screen, the report and the
// camera test. It reads the watcher's published state and never writes it.
class WatchSection final : public FormSection {
    Q_OBJECT
public:
    WatchSection(const SettingsServices& services, ScreensModel& screens, QWidget* parent = nullptr);

    // The caption under the watch switch and its colour.
    static QString statusLine(bool watchOn, const WatcherState& watcher);
    static Caption::Tone statusTone(bool watchOn, const WatcherState& watcher);

private:
    void refresh();

    Prefs& prefs_;
    const WatcherState& watcher_;
    ScreensModel& screens_;
    CheckRow* watchOn_;
    QWidget* noAccess_;
    PickerRow* sensitivity_;
    Caption* sensitivityNote_;
    CheckRow* showAgain_;
    CheckRow* wink_;
    TitledRow* youViews_;
    QPushButton* forgetFace_;
    PickerRow* camera_;
    PickerRow* cameraScreen_;
    ReportRow* report_;
};
