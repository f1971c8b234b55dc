#include "windows/SettingsWindow.h"

// Placeholder until the settings window is built.
void SettingsWindow::show() {}
