/*
 * Defines the watcher's sensitivity levels and converts them to and from their stored names. Prefs
 * loads an unknown name as maximum, and its migration writes "strict" and "maximum" as literal
 * texts, so those names must stay in step.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// How readily the watcher takes a look for a look; stored by case name under
// "watchSensitivity".
enum class WatchSensitivity { maximum, balanced, strict };

namespace WatchSensitivityInfo {
// fromName() searches only this list, so a new level must be added here too.
inline constexpr std::array<WatchSensitivity, 3> all{WatchSensitivity::maximum, WatchSensitivity::balanced,
                                                     WatchSensitivity::strict};

inline QString name(WatchSensitivity sensitivity)
{
    switch (sensitivity) {
    case WatchSensitivity::maximum: return QStringLiteral("maximum");
    case WatchSensitivity::balanced: return QStringLiteral("balanced");
    case WatchSensitivity::strict: return QStringLiteral("strict");
    }
    return {};
}

inline std::optional<WatchSensitivity> fromName(const QString& name)
{
    for (WatchSensitivity sensitivity : all)
        if (WatchSensitivityInfo::name(sensitivity) == name)
            return sensitivity;
    return std::nullopt;
}
}
