/*
 * Asks the X server whether a compositor runs and offers blur, and sets or removes the blur
 * property on a window. Nothing but the atoms is remembered, so each question goes to the server
 * again and follows a compositor that comes or goes.
 */
#include "platform/linux/covers/WindowServerBlur.h"

#include "platform/linux/x11/X11Display.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Resolved once and kept: an atom never changes for the life of the server.
uint32_t blurAtom()
{
    static uint32_t atom = 0;
    // While the result is 0 the next call asks again.
    if (!atom)
        atom = X11Display::atom("_KDE_NET_WM_BLUR_BEHIND_REGION", true);
    return atom;
}

uint32_t compositorSelection()
{
    static const uint32_t atom = X11Display::atom("_NET_WM_CM_S" + QByteArray::number(X11Display::screenNumber()));
    return atom;
}

bool announced(xcb_connection_t* c, uint32_t atom)
{
    auto* reply = xcb_list_properties_reply(c, xcb_list_properties(c, X11Display::root()), nullptr);
    if (!reply)
        return false;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
    bool found = false;
    for (int i = 0; i < xcb_list_properties_atoms_length(reply) && !found; ++i)
        found = atoms[i] == atom;
    std::free(reply);
    return found;
}

}

bool WindowServerBlur::compositing()
{
    xcb_connection_t* c = X11Display::connection();
    if (!c || !compositorSelection())
        return false;
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, compositorSelection()), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

bool WindowServerBlur::available()
{
    xcb_connection_t* c = X11Display::connection();
    // The order matters: without a connection or an atom there is nothing to ask, and the later
    // checks each wait for the server.
    return c && blurAtom() && compositing() && announced(c, blurAtom());
}

bool WindowServerBlur::set(int radius, uint32_t window)
{
    if (window == 0 || !available())
        return false;
    xcb_connection_t* c = X11Display::connection();
    // An empty region means the whole window.
    const xcb_void_cookie_t cookie =
        radius >= 2 ? xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, blurAtom(), XCB_ATOM_CARDINAL, 32, 0,
                                                  nullptr)
                    : xcb_delete_property_checked(c, window, blurAtom());
    // Waits for the server's answer, so a window that has already gone gives false here and no
    // stray error in the event queue.
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}
