#pragma once

#include "watcher/scene/SceneContext.h"

#include <QRectF>

#include <array>
#include <optional>
#include <vector>

// Where the scene search is in its rounds over the picture, and the plan of
// each analysis's searches. Every analysis searches the whole frame, two of
// five large tiles, one of six small far tiles across the middle band and a
// zoomed crop around each of the (at most three) narrowest small faces being
// followed; so small and far faces are found within a few analyses without
// searching every region every time. Video coordinates throughout.
struct SceneSearch {
    static constexpr std::array<QRectF, 5> tiles = {
        QRectF(0, 0.35, 0.55, 0.65),    // upper left
        QRectF(0.45, 0.35, 0.55, 0.65), // upper right
        QRectF(0.22, 0.30, 0.56, 0.65), // upper middle
        QRectF(0, 0, 0.55, 0.60),       // lower left
        QRectF(0.45, 0, 0.55, 0.60),    // lower right
    };
    // Across the middle band, where far people's faces are; the last ends at
    // the right edge.
    static constexpr std::array<QRectF, 6> farTiles = {
        QRectF(0, 0.36, 0.26, 0.38),     QRectF(0.148, 0.36, 0.26, 0.38), QRectF(0.296, 0.36, 0.26, 0.38),
        QRectF(0.444, 0.36, 0.26, 0.38), QRectF(0.592, 0.36, 0.26, 0.38), QRectF(0.74, 0.36, 0.26, 0.38),
    };
    static constexpr QRectF wholeFrame{0, 0, 1, 1};
    // At most this many followed faces get a zoomed crop.
    static constexpr size_t maxCrops = 3;
    // Followed faces narrower than this get a crop, when seen this recently.
    static constexpr double cropBelowWidth = 0.07;
    static constexpr double cropRecent = 0.8;
    // Seconds between body-pose searches while someone other than the user is
    // followed, and while only the user (or nobody) is.
    static constexpr double bodiesWithOthers = 0.15;
    static constexpr double bodiesAlone = 0.33;
    // Upper bodies are looked for while the user's face was seen this recently,
    // every second while they sit at the desk, else every tenth.
    static constexpr double peopleWhileYouWithin = 30;
    static constexpr double peopleSeated = 1.0;
    static constexpr double peopleAway = 0.1;

    // Tile pairs run (0, 1), (2, 3), (4, 0), (1, 2), (3, 4): each tile twice in
    // five analyses. Kept below 5 and 6: only the remainders count.
    int tileIndex = 0;
    int farTileIndex = 0;
    // When the last body-pose and upper-body searches ran; 0 for never. A search
    // that found nothing still counts.
    double lastBodies = 0;
    double lastBodyScan = 0;
    // The last frame's width over height; 0 before the first frame.
    double lastAspect = 0;

    // The face searches of this analysis, in the order their results merge: the
    // whole frame, this turn's two tiles, this turn's far tile, then the crops.
    // Advances the rotation. `regions` is cleared first and reused.
    void planFaces(const SceneContext& context, double now, std::vector<QRectF>& regions);

    // The zoomed crop around a small face's box: grown by 3 box sizes to each
    // side for a box narrower than 0.025, else 1.6, and clipped to the frame;
    // none when what is left is not wider and taller than 0.01.
    static std::optional<QRectF> zoomCrop(const QRectF& box);

    // Whether a body-pose search runs now (the sensitivity allows it and its
    // cadence has passed); when it does, its time is taken.
    bool bodyPoseDue(const SceneContext& context, double now);
    // Whether an upper-body search runs now; when it does, its time is taken.
    bool upperBodiesDue(const SceneContext& context, double now);

    // Takes this frame's aspect; true when it differs from the last one (or
    // either is not a number), so the published aspect must follow.
    bool takeAspect(double aspect);
};
