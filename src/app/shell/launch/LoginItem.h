#pragma once

#include <QString>

#include <optional>

// Starting at login, as an XDG autostart entry in the user's config folder.
class LoginItem {
public:
    // "autostart/peeklid.desktop" in $XDG_CONFIG_HOME (or ~/.config).
    static QString entryPath();
    // Whether the entry is there and not hidden.
    static bool enabled();
    static bool enabled(const QString& path);
    // Writes (true) or removes (false) the entry for this executable. A failure
    // is only logged.
    static void set(bool on);
    // Same, at a given place for a given program; the error when it failed.
    static std::optional<QString> set(bool on, const QString& path, const QString& program);

    // Whether this copy runs from where it was installed, not from a build folder.
    static bool runsInstalled();
    static bool runsFrom(const QString& program, const QString& installedFolder);

    // A program path as one argument of a desktop entry's Exec key, escaped for
    // the file; none when no quoting can carry it.
    static std::optional<QString> execArgument(const QString& program);
};
