#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Whether this launch has the X11 session Peeklid needs, decided before the
// application exists: without one Qt would abort with a note about reinstalling.
class DisplayCheck {
public:
    // The environment variables that choose where Qt draws.
    struct Session {
        QByteArray platform; // QT_QPA_PLATFORM
        QByteArray display;  // DISPLAY
        QByteArray wayland;  // WAYLAND_DISPLAY
    };
    // Whether an X server answers on a display.
    using CanOpen = std::function<bool(const QByteArray& display)>;

    // The one line to print when there is no session to start in; none when the
    // application may start. A platform chosen by name, or a Wayland session,
    // is left to Qt.
    static std::optional<QString> problem(const Session& session, const CanOpen& canOpen);
    // The same for this process, asking the X server itself.
    static std::optional<QString> problem();
};
