#pragma once

// The camera test window, created on first use and kept.
class WatchTestWindow {
public:
    static WatchTestWindow& shared();
    // Opens the window and puts the watcher into test mode.
    void show();
};
