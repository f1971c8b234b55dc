#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The desktop's page of camera privacy settings. Only GNOME has one; on other
// desktops there is nothing to open.
class CameraPrivacySettings {
public:
    // The command that opens the page, or an empty list. `desktops` is
    // XDG_CURRENT_DESKTOP; `installed` tells whether a program is on the path.
    static QStringList command(const QString& desktops, const std::function<bool(const QString&)>& installed);
    // Opens the page of this session's desktop, if it has one.
    static void open();
};
