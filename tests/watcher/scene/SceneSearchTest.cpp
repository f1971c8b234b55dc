/*
 * Checks how SceneSearch picks the regions of a frame to look at and when its body scans are due.
 * Time is handed in as a plain number, so the tests step through cadences without a clock. The
 * planning, due and aspect calls leave their last state in the search object, so the table tests
 * that call them build a new one for each row, and the order of calls within a row matters. The
 * `what` text of a row is printed on failure to tell which one broke.
 */
#include "watcher/scene/SceneSearch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The default last-seen time equals the `now` of the crop test, so a track made from a box alone
// counts as seen this very moment.
SceneContext::Track track(QRectF box, double lastSeen = 10, bool bodyOnly = false, bool you = false)
{
    return {box, lastSeen, bodyOnly, you};
}

// Crop sides are sums and products of decimal fractions, so they are compared one by one within
// 1e-9 rather than exactly.
void expectNear(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace

TEST(SceneSearch, TilePairsAndFarTilesRotate)
{
    // (0, 1), (2, 3), (4, 0), (1, 2), (3, 4): every tile twice in five analyses;
    // far tiles one after the other, every one once in six.
    const int pairs[][2] = {{0, 1}, {2, 3}, {4, 0}, {1, 2}, {3, 4}, {0, 1}, {2, 3}};
    // One search serves all seven analyses, since the rotation moves on with each planFaces call.
    SceneSearch search;
    std::vector<QRectF> regions;
    for (int i = 0; i < 7; ++i) {
        // The vector is passed in again without being emptied; a steady size of 4 shows that
        // planFaces replaces the contents and does not append.
        search.planFaces({}, 10, regions);
        ASSERT_EQ(regions.size(), 4u) << "analysis " << i;
        EXPECT_EQ(regions[0], QRectF(0, 0, 1, 1));
        EXPECT_EQ(regions[1], SceneSearch::tiles[size_t(pairs[i][0])]) << "analysis " << i;
        EXPECT_EQ(regions[2], SceneSearch::tiles[size_t(pairs[i][1])]) << "analysis " << i;
        // The two rotations have different lengths: the pairs start over at i = 5, the far tiles
        // at i = 6.
        EXPECT_EQ(regions[3], SceneSearch::farTiles[size_t(i % 6)]) << "analysis " << i;
    }
}

TEST(SceneSearch, FarTilesSpanTheMiddleBandToTheRightEdge)
{
    // The left edges are 0.148 apart and the tiles 0.26 wide, so neighbours overlap by 0.112 and a
    // face on a seam can still lie whole in one of them.
    const double xs[] = {0, 0.148, 0.296, 0.444, 0.592, 0.74};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(SceneSearch::farTiles[i], QRectF(xs[i], 0.36, 0.26, 0.38));
    EXPECT_DOUBLE_EQ(SceneSearch::farTiles[5].right(), 1.0);
}

TEST(SceneSearch, ZoomedCropsGoToTheThreeNarrowestRecentSmallFaces)
{
    const double now = 10;
    struct Case {
        const char* what;
        std::vector<SceneContext::Track> tracks;
        std::vector<QRectF> crops;
    };
    // Growth is counted per side, so 3 boxes make the crop 1 + 2 * 3 = 7 times as wide: 0.02
    // becomes 0.14, starting at 0.5 - 3 * 0.02 = 0.44.
    const QRectF tiny(0.5, 0.5, 0.02, 0.03);   // narrower than 0.025: grown by 3 boxes
    // 1 + 2 * 1.6 = 4.2 times the box: 0.05 becomes 0.21 wide, starting at 0.3 - 1.6 * 0.05 =
    // 0.22.
    const QRectF small(0.3, 0.4, 0.05, 0.08);  // grown by 1.6 boxes
    // In the row that leaves two crops, the 0.03 wide face was last seen 5 s ago: it takes one of
    // the three places, then gets no crop, and the 0.06 wide face does not move up into its place.
    const Case cases[] = {
        {"no tracks, no crops", {}, {}},
        {"a tiny face", {track(tiny)}, {QRectF(0.44, 0.41, 0.14, 0.21)}},
        {"a small face", {track(small)}, {QRectF(0.22, 0.272, 0.21, 0.336)}},
        {"0.07 wide is not small", {track(QRectF(0.3, 0.4, 0.07, 0.1))}, {}},
        {"seen 0.8 s ago is not recent", {track(small, now - 0.8)}, {}},
        {"seen 0.79 s ago is", {track(small, now - 0.79)}, {QRectF(0.22, 0.272, 0.21, 0.336)}},
        {"a head by body pose gets none", {track(small, now, true)}, {}},
        {"clipped at the frame's corner", {track(QRectF(0, 0, 0.02, 0.03))}, {QRectF(0, 0, 0.08, 0.12)}},
        {"narrowest first, and only three",
         {track(QRectF(0.1, 0.1, 0.05, 0.05)), track(QRectF(0.2, 0.2, 0.03, 0.03)), track(QRectF(0.3, 0.3, 0.04, 0.04)),
          track(QRectF(0.4, 0.4, 0.035, 0.035))},
         {QRectF(0.152, 0.152, 0.126, 0.126), QRectF(0.344, 0.344, 0.147, 0.147),
          QRectF(0.236, 0.236, 0.168, 0.168)}},
        {"the three narrowest are taken before the rule: a wide face among them leaves two",
         {track(QRectF(0.1, 0.1, 0.03, 0.03), now - 5), track(QRectF(0.2, 0.2, 0.04, 0.04)),
          track(QRectF(0.3, 0.3, 0.05, 0.05)), track(QRectF(0.6, 0.6, 0.06, 0.06))},
         {QRectF(0.136, 0.136, 0.168, 0.168), QRectF(0.22, 0.22, 0.21, 0.21)}},
        {"equal widths keep the tracks' order",
         {track(QRectF(0.7, 0.5, 0.03, 0.03)), track(QRectF(0.1, 0.5, 0.03, 0.03))},
         {QRectF(0.652, 0.452, 0.126, 0.126), QRectF(0.052, 0.452, 0.126, 0.126)}},
    };
    for (const auto& c : cases) {
        SceneSearch search;
        SceneContext context;
        context.tracks = c.tracks;
        std::vector<QRectF> regions;
        search.planFaces(context, now, regions);
        // The whole frame, two tiles and one far tile come first, so the crops start at index 4.
        ASSERT_EQ(regions.size(), 4 + c.crops.size()) << c.what;
        for (size_t i = 0; i < c.crops.size(); ++i)
            expectNear(regions[4 + i], c.crops[i], c.what);
    }
}

TEST(SceneSearch, ACropMustBeWiderAndTallerThanAHundredth)
{
    struct Case {
        const char* what;
        QRectF box;
        bool crop;
    };
    // Clipping comes before the size check. A 0.004 wide box grows by 0.012 to the left: from x
    // 0.999 the crop runs from 0.987 to 1 and is kept, from 1.003 only from 0.991 to 1 and is
    // dropped.
    const Case cases[] = {
        {"7 x 0.0025 = 0.0175 wide", QRectF(0.5, 0.5, 0.0025, 0.004), true},
        {"0.007 wide", QRectF(0.5, 0.5, 0.001, 0.004), false},
        {"0.007 tall", QRectF(0.5, 0.5, 0.004, 0.001), false},
        {"clipped at the right edge to 0.013 wide", QRectF(0.999, 0.5, 0.004, 0.004), true},
        {"clipped at the right edge to 0.009 wide", QRectF(1.003, 0.5, 0.004, 0.004), false},
        {"outside the frame", QRectF(1.1, 0.5, 0.02, 0.03), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneSearch::zoomCrop(c.box).has_value(), c.crop) << c.what;
}

TEST(SceneSearch, BodyPoseCadenceFollowsWhoIsFollowed)
{
    struct Case {
        const char* what;
        std::vector<SceneContext::Track> tracks;
        bool bodies;
        double cadence;  // 0: never
    };
    const QRectF box(0.4, 0.4, 0.1, 0.1);
    // One other person is enough for the faster cadence, whether or not the user is followed too.
    const Case cases[] = {
        {"nobody followed", {}, true, 0.33},
        {"only the user", {track(box, 10, false, true)}, true, 0.33},
        {"someone else", {track(box)}, true, 0.15},
        {"the user and someone else", {track(box, 10, false, true), track(box)}, true, 0.15},
        {"strict: never", {track(box)}, false, 0},
    };
    for (const auto& c : cases) {
        SceneSearch search;
        SceneContext context;
        context.tracks = c.tracks;
        context.bodies = c.bodies;
        // Far beyond both cadences, so a search that has not scanned yet is due at the first call.
        const double start = 100;
        EXPECT_EQ(search.bodyPoseDue(context, start), c.cadence > 0) << c.what;
        if (c.cadence == 0)
            continue;
        EXPECT_EQ(search.lastBodies, start) << c.what;
        // A refused call must leave lastBodies alone: if it stored its time, the next call, only
        // 2e-6 later, would be refused as well.
        EXPECT_FALSE(search.bodyPoseDue(context, start + c.cadence - 1e-6)) << c.what;
        EXPECT_TRUE(search.bodyPoseDue(context, start + c.cadence + 1e-6)) << c.what;
        // A granted call stores the time it was asked at, not the moment the scan fell due.
        EXPECT_EQ(search.lastBodies, start + c.cadence + 1e-6) << c.what;
    }
}

TEST(SceneSearch, UpperBodiesWhileTheUserWasSeenInTheLast30Seconds)
{
    struct Case {
        const char* what;
        std::optional<double> youLast;
        bool seated;
        double cadence;  // 0: never
    };
    const double now = 100;
    // The limit of 30 s is itself too old; a user seen 29 s ago still counts.
    const Case cases[] = {
        {"the user never seen", std::nullopt, false, 0},
        {"seen 30 s ago", now - 30, false, 0},
        {"seen 29 s ago, away from the desk", now - 29, false, 0.1},
        {"seated", now, true, 1.0},
    };
    for (const auto& c : cases) {
        SceneSearch search;
        SceneContext context;
        context.youLast = c.youLast;
        context.youSeated = c.seated;
        EXPECT_EQ(search.upperBodiesDue(context, now), c.cadence > 0) << c.what;
        if (c.cadence == 0) {
            // A refusal stores nothing, so the last scan time is still its initial 0.
            EXPECT_EQ(search.lastBodyScan, 0) << c.what;
            continue;
        }
        // The granted call above stored `now`, and the cadence counts from there.
        EXPECT_FALSE(search.upperBodiesDue(context, now + c.cadence - 1e-6)) << c.what;
        EXPECT_TRUE(search.upperBodiesDue(context, now + c.cadence + 1e-6)) << c.what;
    }
}

TEST(SceneSearch, TheAspectIsPublishedWhenItChanges)
{
    // Each call compares with the aspect kept from the call before, so these lines depend on their
    // order.
    SceneSearch search;
    EXPECT_TRUE(search.takeAspect(16.0 / 9)) << "the first frame of the process";
    EXPECT_FALSE(search.takeAspect(16.0 / 9));
    EXPECT_TRUE(search.takeAspect(4.0 / 3));
    // NaN equals nothing, not even itself, so it counts as a change each time it comes, and so
    // does the real aspect that follows it.
    EXPECT_TRUE(search.takeAspect(std::nan(""))) << "not a number";
    EXPECT_TRUE(search.takeAspect(std::nan("")));
    EXPECT_TRUE(search.takeAspect(4.0 / 3));
}
