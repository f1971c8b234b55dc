#include "windows/WatchTestWindow.h"

#include "platform/Shared.h"

WatchTestWindow& WatchTestWindow::shared() { return Shared<WatchTestWindow>::get(); }

// Placeholder until the camera test window is built.
void WatchTestWindow::show() {}
