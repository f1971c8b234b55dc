#pragma once

struct xcb_connection_t;

// The application's own X connection, the one Qt reads events from.
class X11Connection {
public:
    // None when the application does not run on X11.
    static xcb_connection_t* application();
};
