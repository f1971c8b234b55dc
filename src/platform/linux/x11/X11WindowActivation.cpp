#include "platform/linux/x11/X11WindowActivation.h"

#include "platform/linux/x11/X11Display.h"

#include <QWidget>

#include <xcb/xcb.h>

namespace {
// The source of an activation request: 2 stands for a pager or taskbar.
constexpr uint32_t kSourcePager = 2;
}

void X11WindowActivation::bringForward(QWidget& window)
{
    window.raise();
    window.activateWindow();
    xcb_connection_t* c = X11Display::connection();
    const uint32_t root = X11Display::root();
    const uint32_t activeWindow = X11Display::atom("_NET_ACTIVE_WINDOW");
    if (!c || !root || !activeWindow)
        return;
    // Sent after the map request on the same connection, so the window
    // manager manages a new window before it is asked to activate it.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = uint32_t(window.winId());
    event.type = activeWindow;
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = 0;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}
