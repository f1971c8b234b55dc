/*
 * Pairs the measurements of one analysis with the people already followed, and keeps those lost
 * from view as ghosts, so that someone who returns gets their history back. In `match` each
 * measurement takes the nearest free track that fits, or else starts a new one, which may revive a
 * ghost. `loseTracks` turns unseen tracks into ghosts and lets old ghosts go. The pairs hold
 * positions in `tracks`, so use them before `loseTracks` or `reset` shifts or empties it.
 */
#include "watcher/tracks/WatchTracks.h"

#include "watcher/scene/WatchMeasure.h"

#include <QLineF>

#include <algorithm>

namespace {

// A track is not followed across a gap wider than this (or the face's width).
constexpr double kMinMatchRadius = 0.06;
// Width ratios within which a measurement may be the same person, as a face,
// as a body-pose head (whose box is rougher), and as a lost person.
constexpr double kFaceRatioLow = 0.5, kFaceRatioHigh = 2.0;
constexpr double kHeadRatioLow = 0.35, kHeadRatioHigh = 2.8;
constexpr double kGhostRatioLow = 0.6, kGhostRatioHigh = 1.6;
constexpr double kMinGhostRadius = 0.05;
constexpr double kGhostRadiusWidths = 1.5;
// Seconds unseen after which a track is lost.
constexpr double kLostAfter = 1;
// Seconds a ghost is kept: someone walking past, anyone else.
constexpr double kWalkerKept = 6;
constexpr double kStayerKept = 120;
// Someone seen this long was not just walking past.
constexpr double kPasserSeenUnder = 30;

double ratio(double width, double of) { return width / std::max(of, 0.001); }

double distance(const QPointF& a, const QPointF& b) { return QLineF(a, b).length(); }

// With no time counted yet 0 >= 0 holds, so such a ghost is kept only as long as a walker.
bool walker(const WatchTrack& ghost) { return ghost.movingTime >= 0.5 * ghost.seenTime; }

}  // namespace

void WatchTracks::match(std::span<const WatchMeasure> measures, double now, std::vector<Pair>& pairs,
                        const WalkedPast& walkedPast)
{
    pairs.clear();
    // Faces before heads, wider first; equal ones keep their order. An
    // insertion sort: stable, and no buffer for the few measurements there are.
    order_.clear();
    // Whoever comes first picks a track first. A face 0.1 wide, a head 0.3 wide and a face 0.2
    // wide are handled in the order 2, 0, 1.
    for (size_t i = 0; i < measures.size(); ++i) {
        const WatchMeasure& m = measures[i];
        size_t at = order_.size();
        order_.push_back(i);
        while (at > 0) {
            const WatchMeasure& before = measures[order_[at - 1]];
            const bool goesFirst = before.bodyOnly != m.bodyOnly ? before.bodyOnly
                                                                 : m.box.width() > before.box.width();
            if (!goesFirst)
                break;
            order_[at] = order_[at - 1];
            --at;
        }
        order_[at] = i;
    }
    // One flag per track, in step with `tracks`; `nearestTrack` reads them, so they must be set
    // before the first search.
    taken_.assign(tracks.size(), 0);

    for (size_t index : order_) {
        const WatchMeasure& m = measures[index];
        if (const auto nearest = nearestTrack(m)) {
            WatchTrack& track = tracks[*nearest];
            track.box = m.box;
            track.lastSeen = now;
            track.bodyOnly = m.bodyOnly;
            taken_[*nearest] = 1;
            pairs.push_back({index, *nearest});
            continue;
        }
        // Expiring comes before the search, so that a ghost past its time is not revived and the
        // position found stays valid.
        expireGhosts(now, walkedPast);
        WatchTrack track = WatchTrack::make(nextTrackID++, m, now);
        if (const auto ghost = ghostFor(m)) {
            // The history must be copied before the erase destroys the ghost.
            track.carryHistory(ghosts[*ghost]);
            ghosts.erase(ghosts.begin() + std::ptrdiff_t(*ghost));
        }
        tracks.push_back(std::move(track));
        // Marked as taken, so a later measurement of this same pass cannot claim the new track.
        taken_.push_back(1);
        pairs.push_back({index, tracks.size() - 1});
    }
}

std::optional<size_t> WatchTracks::nearestTrack(const WatchMeasure& m) const
{
    const QPointF c = m.box.center();
    const double low = m.bodyOnly ? kHeadRatioLow : kFaceRatioLow;
    const double high = m.bodyOnly ? kHeadRatioHigh : kFaceRatioHigh;
    std::optional<size_t> nearest;
    double nearestDistance = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (taken_[i])
            continue;
        const double r = ratio(m.box.width(), tracks[i].box.width());
        // The limits themselves are out: a face 0.2 wide against a track 0.1 wide gives 2.0 and
        // does not match.
        if (!(r > low && r < high))
            continue;
        const double d = distance(tracks[i].box.center(), c);
        if (!nearest || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    // A face 0.04 wide may have moved 0.06, one 0.2 wide its full 0.2.
    if (nearest && nearestDistance <= std::max(kMinMatchRadius, m.box.width()))
        return nearest;
    return std::nullopt;
}

std::optional<size_t> WatchTracks::ghostFor(const WatchMeasure& m) const
{
    const QPointF c = m.box.center();
    // The first ghost that fits is taken, even if a later one is nearer.
    for (size_t i = 0; i < ghosts.size(); ++i) {
        const QRectF& box = ghosts[i].box;
        const double r = ratio(m.box.width(), box.width());
        if (r > kGhostRatioLow && r < kGhostRatioHigh &&
            distance(box.center(), c) <= std::max(kMinGhostRadius, kGhostRadiusWidths * box.width()))
            return i;
    }
    return std::nullopt;
}

void WatchTracks::expireGhosts(double now, const WalkedPast& walkedPast)
{
    size_t kept = 0;
    for (size_t i = 0; i < ghosts.size(); ++i) {
        WatchTrack& ghost = ghosts[i];
        const double gone = now - ghost.lastSeen;
        const bool walked = walker(ghost);
        // The call comes once per ghost: whatever passes this test also meets the condition below
        // and is dropped in the same round.
        if (walked && gone > kWalkerKept && ghost.seenTime < kPasserSeenUnder && ghost.counted && walkedPast)
            walkedPast();
        if (walked ? gone > kWalkerKept : gone > kStayerKept)
            continue;
        // Moving a ghost onto itself could empty its vectors, so entries already in place are left
        // alone.
        if (kept != i)
            ghosts[kept] = std::move(ghost);
        ++kept;
    }
    ghosts.erase(ghosts.begin() + std::ptrdiff_t(kept), ghosts.end());
}

void WatchTracks::loseTracks(double now, std::optional<int64_t> youID, std::optional<int64_t> maybeYouID,
                             const WalkedPast& walkedPast)
{
    size_t kept = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        WatchTrack& track = tracks[i];
        if (now - track.lastSeen > kLostAfter) {
            // The user, the possible user and body-pose heads leave no ghost. An empty optional
            // equals no id, so it excludes nobody.
            if (track.id != youID && track.id != maybeYouID && !track.bodyOnly)
                ghosts.push_back(std::move(track));
            continue;
        }
        if (kept != i)
            tracks[kept] = std::move(track);
        ++kept;
    }
    tracks.erase(tracks.begin() + std::ptrdiff_t(kept), tracks.end());
    // Runs after the loop so that new ghosts are checked too: after a long pause a walker can be
    // lost and expire in one call.
    expireGhosts(now, walkedPast);
}

void WatchTracks::reset()
{
    // `nextTrackID` is left as it is, so ids given out before are not used again.
    tracks.clear();
    ghosts.clear();
}
