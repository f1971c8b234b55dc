/*
 * Decides from three environment values whether a start can work, trying the X server only when
 * nothing else settles it. The two-argument form holds the rules; the other feeds it this
 * process's environment and a real connection.
 */
#include "app/shell/launch/DisplayCheck.h"

#include <xcb/xcb.h>

std::optional<QString> DisplayCheck::problem(const Session& session, const CanOpen& canOpen)
{
    if (!session.platform.isEmpty())
        return std::nullopt;
    if (session.display.isEmpty()) {
        if (!session.wayland.isEmpty())
            return std::nullopt;
        return QStringLiteral("Peeklid needs an X11 session: DISPLAY is not set.");
    }
    if (!session.wayland.isEmpty() || canOpen(session.display))
        return std::nullopt;
    return QStringLiteral("Peeklid needs an X11 session: cannot open the display %1.")
        .arg(QString::fromLocal8Bit(session.display));
}

std::optional<QString> DisplayCheck::problem()
{
    const Session session{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    return problem(session, [](const QByteArray& display) {
        // xcb_connect never returns null: a failed attempt also yields an object, which must be
        // disconnected to free it.
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        const bool open = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return open;
    });
}
