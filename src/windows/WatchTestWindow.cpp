#include "windows/WatchTestWindow.h"

WatchTestWindow& WatchTestWindow::shared()
{
    static WatchTestWindow* window = new WatchTestWindow;
    return *window;
}

// Placeholder until the camera test window is built.
void WatchTestWindow::show() {}
