/*
 * Plans which regions each analysis searches for faces and when the slower body searches are due.
 * The tile indices and the last search times carry over from call to call, so planFaces should run
 * once per analysis, and a true answer from a due-test has already used up that turn.
 */
#include "watcher/scene/SceneSearch.h"

#include "platform/camera/VideoGeometry.h"

#include <cmath>

void SceneSearch::planFaces(const SceneContext& context, double now, std::vector<QRectF>& regions)
{
    regions.clear();
    regions.push_back(wholeFrame);
    regions.push_back(tiles[size_t(tileIndex % 5)]);
    regions.push_back(tiles[size_t((tileIndex + 1) % 5)]);
    regions.push_back(farTiles[size_t(farTileIndex % 6)]);
    tileIndex = (tileIndex + 2) % 5;
    farTileIndex = (farTileIndex + 1) % 6;

    // The three narrowest tracks (ties in the tracks' order), without sorting a copy.
    const auto& tracks = context.tracks;
    std::array<size_t, maxCrops> narrowest{};
    size_t taken = 0;
    auto before = [&](size_t a, size_t b) {
        return tracks[a].box.width() < tracks[b].box.width() ||
               (tracks[a].box.width() == tracks[b].box.width() && a < b);
    };
    for (size_t i = 0; i < tracks.size(); ++i) {
        size_t at = taken;
        while (at > 0 && before(i, narrowest[at - 1]))
            --at;
        // Three narrower tracks are already held, so this one is left out.
        if (at >= maxCrops)
            continue;
        // Makes room at `at`; once the list is full its widest entry drops off. Widths 0.05, 0.03,
        // 0.06 give the order 1, 0, 2, and a fourth of 0.02 makes it 3, 1, 0.
        for (size_t k = std::min(taken, maxCrops - 1); k > at; --k)
            narrowest[k] = narrowest[k - 1];
        narrowest[at] = i;
        taken = std::min(taken + 1, maxCrops);
    }
    for (size_t k = 0; k < taken; ++k) {
        const SceneContext::Track& track = tracks[narrowest[k]];
        // These tests come after the choice, so a track that fails one still uses up its place
        // among the three.
        if (track.bodyOnly || !(track.box.width() < cropBelowWidth) || !(now - track.lastSeen < cropRecent))
            continue;
        if (const auto crop = zoomCrop(track.box))
            regions.push_back(*crop);
    }
}

std::optional<QRectF> SceneSearch::zoomCrop(const QRectF& box)
{
    // A box 0.02 wide gets a crop 7 times its width, 0.14; one 0.05 wide gets 4.2 times, 0.21,
    // before clipping.
    const double f = box.width() < 0.025 ? 3.0 : 1.6;
    const QRectF grown = box.adjusted(-f * box.width(), -f * box.height(), f * box.width(), f * box.height());
    const QRectF clipped = VideoGeometry::clipToUnit(grown);
    if (!(clipped.width() > 0.01 && clipped.height() > 0.01))
        return std::nullopt;
    return clipped;
}

bool SceneSearch::bodyPoseDue(const SceneContext& context, double now)
{
    if (!context.bodies)
        return false;
    bool others = false;
    for (const auto& track : context.tracks)
        others = others || !track.you;
    // With no tracks at all `others` stays false and the slower pace applies.
    if (now - lastBodies < (others ? bodiesWithOthers : bodiesAlone))
        return false;
    lastBodies = now;
    return true;
}

bool SceneSearch::upperBodiesDue(const SceneContext& context, double now)
{
    // Returning before the time is taken means that a wait without the user's face does not delay
    // the next search.
    if (!context.youLast || !(now - *context.youLast < peopleWhileYouWithin))
        return false;
    if (now - lastBodyScan < (context.youSeated ? peopleSeated : peopleAway))
        return false;
    lastBodyScan = now;
    return true;
}

bool SceneSearch::takeAspect(double aspect)
{
    // `lastAspect` starts at 0, so the first frame's aspect counts as a change.
    if (aspect == lastAspect)
        return false;
    lastAspect = aspect;
    return true;
}
