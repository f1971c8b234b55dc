#pragma once

#include "watcher/tracks/WatchTrack.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct WatchMeasure;

// The people the watcher follows (`tracks`) and those it lost recently and may
// still recognise when they come back (`ghosts`). Each analysis matches its
// measurements to them; the end of each analysis lets go of the people no
// longer seen. Someone who walked past is reported through `walkedPast` when
// their ghost expires: the caller counts them.
class WatchTracks {
public:
    // One measurement of the analysis and the index in `tracks` it belongs to.
    struct Pair {
        size_t measure = 0;
        size_t track = 0;
        bool operator==(const Pair&) const = default;
    };
    using WalkedPast = std::function<void()>;

    // The people seen within the last second, in the order they were made.
    std::vector<WatchTrack> tracks;
    // People lost recently, in the order they were lost.
    std::vector<WatchTrack> ghosts;
    // Never reused while the application runs.
    int64_t nextTrackID = 1;

    // Matches every measurement to a track, to a revived ghost or to a new
    // track, faces before heads and wider boxes first, and fills `pairs` with
    // one pair per measurement in that order. Matched tracks take the
    // measurement's box, sighting time and kind.
    void match(std::span<const WatchMeasure> measures, double now, std::vector<Pair>& pairs,
               const WalkedPast& walkedPast);

    // Drops stale ghosts: someone who mostly walked after 6 s, anyone else
    // after 2 minutes. A walker who was counted as a person and seen for less
    // than 30 s is reported as walked past as their ghost goes.
    void expireGhosts(double now, const WalkedPast& walkedPast);

    // Lets go of the tracks not seen for more than a second. Face tracks other
    // than the user's and the one on probation become ghosts.
    void loseTracks(double now, std::optional<int64_t> youID, std::optional<int64_t> maybeYouID,
                    const WalkedPast& walkedPast);

    // Forgets every track and ghost (a camera start or stop); ids go on counting.
    void reset();

private:
    std::optional<size_t> nearestTrack(const WatchMeasure& m) const;
    std::optional<size_t> ghostFor(const WatchMeasure& m) const;

    // Reused from analysis to analysis.
    std::vector<size_t> order_;
    std::vector<char> taken_;
};
