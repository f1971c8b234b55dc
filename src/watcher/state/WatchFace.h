#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

// What the watcher shows the camera-test window about one person.
struct WatchFace {
    // What the person is to the watcher, in this order.
    enum class Role { you, away, counting, looking, picture, ignored };

    // The track's id.
    int64_t id = 0;
    // This frame's box, in video coordinates (0…1, origin bottom left).
    QRectF box;
    Role role = Role::away;
    // The short text on the face box.
    QString label;
    // The one-line description in the window's list.
    QString card;
    // Where the look lands along the screen map, in metres; only for away,
    // counting and looking.
    std::optional<double> aim;

    bool operator==(const WatchFace&) const = default;
};
