#pragma once

#include <QRectF>

#include <array>

// A place in the picture where faces are not watched: a picture the watcher
// learned (a photo, a poster, a television) or a spot the user chose.
struct WatchSpot {
    // Video coordinates: 0...1, origin at the bottom left of the un-mirrored picture.
    QRectF box;
    // Learned by the watcher rather than chosen by the user.
    bool learned = false;

    // The stored form under "watchIgnored": x, y, width, height, and 1 for a
    // learned spot or 0 for a chosen one.
    using Stored = std::array<double, 5>;
    static WatchSpot fromStored(const Stored& numbers);
    Stored stored() const;

    // Whether a face box stands on this spot: about the same width (within a
    // factor of 1.43) and centres at most 0.4 of the larger width apart.
    bool matches(const QRectF& face) const;

    bool operator==(const WatchSpot&) const = default;
};
