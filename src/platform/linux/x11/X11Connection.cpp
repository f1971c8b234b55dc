/*
 * Asks the running Qt application for its X connection, giving null when either is missing.
 */
#include "platform/linux/x11/X11Connection.h"

#include <QGuiApplication>

xcb_connection_t* X11Connection::application()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
