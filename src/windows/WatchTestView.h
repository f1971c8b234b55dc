#pragma once

#include "windows/WatchTestActions.h"

#include <QWidget>

class CameraPreview;
class FaceOverlay;
class Prefs;
class PreviewFrames;
class QCheckBox;
class QLabel;
class QPushButton;
class ScreenMapView;
class WatcherState;

// The camera-test window itself: the live picture with the people's boxes over
// it, a status line, a card per person, the map of the screens with where each
// look lands, a help text, and the log and ignored-spots controls. It follows
// the watcher's published state and the settings while it is shown.
class WatchTestView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 720;
    static constexpr int windowHeight = 700;
    // The picture's area, 16:9 across the whole width.
    static constexpr int videoHeight = 405;
    static constexpr int mapHeight = 130;

    WatchTestView(const WatcherState& watcher, Prefs& prefs, PreviewFrames& frames, const WatchTestActions& actions);

    // Copies the watcher's state and the settings into the window; nothing
    // while it is hidden.
    void refresh();

    CameraPreview& camera() const { return *camera_; }
    FaceOverlay& overlay() const { return *overlay_; }
    ScreenMapView& map() const { return *map_; }

protected:
    // Closing hides the window, kept for the next opening, and ends test mode.
    void closeEvent(QCloseEvent* event) override;

private:
    const WatcherState& watcher_;
    Prefs& prefs_;
    const WatchTestActions& actions_;
    CameraPreview* camera_;
    FaceOverlay* overlay_;
    ScreenMapView* map_;
    QLabel* status_;
    QLabel* cards_;
    QPushButton* forget_;
    QCheckBox* logBox_;
};
