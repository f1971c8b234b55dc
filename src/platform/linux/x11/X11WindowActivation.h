#pragma once

class QWidget;

// Brings a window forward through the window manager. Qt asks for the focus
// as the application itself, with the time of its last input event; a window
// manager that guards against focus stealing refuses that while another
// application is in front. This asks as a pager or taskbar does, on the
// user's behalf, which window managers follow.
class X11WindowActivation {
public:
    // Raises the window and gives it the keyboard; on other platforms, Qt's own request.
    static void bringForward(QWidget& window);
};
