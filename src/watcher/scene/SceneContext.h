#pragma once

#include <QRectF>

#include <optional>
#include <vector>

// What the scene search needs to know of the watcher at one analysis, as plain
// values, so the decision pass, a scene harness or a test can drive it.
struct SceneContext {
    // One followed person, as the tracks last saw them.
    struct Track {
        QRectF box;
        double lastSeen = 0;
        // The last sighting was a head found by body pose only.
        bool bodyOnly = false;
        // The track is the one taken for the user.
        bool you = false;
    };

    // The current tracks, in the tracks' own order.
    std::vector<Track> tracks;
    // When the user's face was last seen; none before it ever was.
    std::optional<double> youLast;
    // In the last analysis the user's face was at desk size.
    bool youSeated = false;
    // The sensitivity looks for heads by body pose.
    bool bodies = true;
    // The focal length in picture widths that the looking verdict uses; the
    // face finder solves the head's pose with it.
    double focal = 0.714;
};
