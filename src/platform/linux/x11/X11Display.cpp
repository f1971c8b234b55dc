/*
 * Answers small questions to the X server over Qt's own connection, which is fetched anew on each
 * call and never closed here. atom() and sync() block until a reply arrives; flush() only sends.
 */
#include "platform/linux/x11/X11Display.h"

#include "platform/linux/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <cstdlib>

xcb_connection_t* X11Display::connection() { return X11Connection::application(); }

int X11Display::screenNumber()
{
    // DISPLAY is host:display[.screen]; Qt connects to that screen.
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // Searching from the last colon skips dots in the host name: a.b:0.1 gives 1, while :0 has no
    // dot and gives 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

uint32_t X11Display::root()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // rem counts the current screen too, so a number that is too large stops at the last screen.
    for (int i = screenNumber(); i > 0 && it.rem > 1; --i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : 0;
}

uint32_t X11Display::atom(const QByteArray& name, bool onlyIfExists)
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, uint16_t(name.size()), name.constData()),
                                        nullptr);
    const uint32_t result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

void X11Display::sync()
{
    // The server answers in order, so this otherwise unused reply shows that earlier requests were
    // handled.
    if (xcb_connection_t* c = connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void X11Display::flush()
{
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}
