#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

// The X connection Qt's xcb platform opened, and the few things the covers ask
// of it directly. Every call answers "nothing" on other platforms.
namespace X11Display {
// Null unless Qt runs on X11.
xcb_connection_t* connection();
// The root window of the default screen; 0 without X.
uint32_t root();
// The default screen's number, as in _NET_WM_CM_S<n>.
int screenNumber();
// The atom of a name; with `onlyIfExists`, 0 when no client made it yet.
uint32_t atom(const QByteArray& name, bool onlyIfExists = false);
// Waits until the server has handled every request sent so far.
void sync();
// Sends the requests made so far at once. Qt sends them only when it next
// reads from the server, which may be never: a change made from a timer would
// wait in the connection until some event happened to arrive.
void flush();
}
