#pragma once

#include "windows/WatchTestActions.h"

#include <memory>

class Prefs;
class PreviewFrames;
class WatchTestView;
class WatcherState;

// The camera test window: made on the first show and kept, hidden when
// closed. While it is open the watcher is in test mode: the camera runs even
// with watching off, and the people it sees are published for the window.
class WatchTestWindow {
public:
    WatchTestWindow(const WatcherState& watcher, Prefs& prefs, PreviewFrames& frames, WatchTestActions actions);
    ~WatchTestWindow();

    WatchTestWindow(const WatchTestWindow&) = delete;
    WatchTestWindow& operator=(const WatchTestWindow&) = delete;

    // The application's camera test window, as its composition root built it.
    static WatchTestWindow& shared();

    // Puts the watcher into test mode and opens the window, centred on the
    // primary screen the first time; later it only comes forward.
    void show();
    // None until the first show().
    WatchTestView* view() const { return view_.get(); }

private:
    const WatcherState& watcher_;
    Prefs& prefs_;
    PreviewFrames& frames_;
    WatchTestActions actions_;
    std::unique_ptr<WatchTestView> view_;
};
