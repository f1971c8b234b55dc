/*
 * Runs SceneFinder against scripted detectors and checks both what find returns and which searches
 * the detectors recorded. A scene says what can be seen, a SceneContext carries the tracks and
 * what is known of the user, and a SceneSearch keeps tile positions and last search times from one
 * call to the next. Times are passed in as numbers, so the cadences are tested without waiting.
 */
#include "platform/fake/vision/FakeDetectors.h"
#include "watcher/scene/SceneFinder.h"

#include <gtest/gtest.h>

namespace {

using J = BodyPose::Joint;

FakeScene::Face sceneFace(QRectF box, double maxRegionWidth = 1)
{
    // The fixed yaw and the four eye points are what the tests look for to see that a face arrives
    // with its pose and landmarks. A maxRegionWidth of 1 lets the whole-frame search see the face;
    // 0.6 leaves it to narrower regions.
    FakeScene::Face face;
    face.box = box;
    face.yaw = 5;
    face.pitch = 2;
    FaceLandmarks marks;
    marks.leftEye = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    face.landmarks = marks;
    face.maxRegionWidth = maxRegionWidth;
    return face;
}

// A person seen frontally by body pose, the nose at (x, y).
BodyPose frontal(double x, double y)
{
    // Eyes and ears lie evenly about the nose, so the head comes out centred on x, which the test
    // for added heads relies on.
    BodyPose body;
    body.joints[J::nose] = {QPointF(x, y), 0.9f};
    body.joints[J::rightEye] = {QPointF(x - 0.02, y + 0.02), 0.9f};
    body.joints[J::leftEye] = {QPointF(x + 0.02, y + 0.02), 0.9f};
    body.joints[J::rightEar] = {QPointF(x - 0.05, y + 0.01), 0.9f};
    body.joints[J::leftEar] = {QPointF(x + 0.05, y + 0.01), 0.9f};
    return body;
}

// One fake plays all three detectors. It must be declared before the finder, since members are
// initialised in declaration order and the finder is built from it.
struct Finder {
    explicit Finder(FakeScene scene = {}) : detectors(std::move(scene)) {}
    FakeDetectors detectors;
    SceneFinder finder{detectors, detectors, detectors};
    SceneSearch search;
    FramePtr frame = VideoFrame::filled(64, 36, 100);

    const SceneFound& find(double now, const SceneContext& context = {})
    {
        return finder.find(*frame, now, context, search);
    }
};

} // namespace

TEST(SceneFinder, AFirstAnalysisWithNoTracksSearchesTheWholeFrameTwoTilesAndAFarTile)
{
    Finder f;
    const SceneFound& found = f.find(100);
    const auto searches = f.detectors.faceSearches();
    ASSERT_EQ(searches.size(), 1u) << "one batch";
    EXPECT_EQ(searches[0], (std::vector<QRectF>{QRectF(0, 0, 1, 1), SceneSearch::tiles[0], SceneSearch::tiles[1],
                                                 SceneSearch::farTiles[0]}));
    EXPECT_TRUE(found.faces.empty());
    EXPECT_TRUE(f.detectors.landmarkSearches().empty()) << "no face, no landmark search";
    // The indices move past the tiles just used, 0 and 1 of the tiles and 0 of the far tiles, so
    // the next analysis goes on from there.
    EXPECT_EQ(f.search.tileIndex, 2);
    EXPECT_EQ(f.search.farTileIndex, 1);
}

TEST(SceneFinder, AFaceFoundBySeveralSearchesIsFoundOnceWithItsLandmarks)
{
    FakeScene scene;
    scene.faces = {sceneFace(QRectF(0.1, 0.6, 0.2, 0.3))};
    Finder f(scene);
    const SceneFound& found = f.find(100);
    // The whole frame and tile 0 both see it.
    ASSERT_EQ(found.faces.size(), 1u);
    EXPECT_EQ(found.faces[0].observation.box, QRectF(0.1, 0.6, 0.2, 0.3));
    EXPECT_EQ(found.faces[0].observation.yaw, 5);
    const auto landmarkSearches = f.detectors.landmarkSearches();
    ASSERT_EQ(landmarkSearches.size(), 1u);
    EXPECT_EQ(landmarkSearches[0].size(), 1u);
    ASSERT_NE(found.landmarksOf(found.faces[0]), nullptr);
    EXPECT_EQ(found.landmarksOf(found.faces[0])->leftEye.size(), 4u);
}

TEST(SceneFinder, OnlyTheUsersOwnFaceIsAskedForWithoutAJudgedLook)
{
    // The user where the tracks last saw them (a little moved since), a
    // stranger the tracks follow, and a face no track knows yet.
    const QRectF you(0.4, 0.4, 0.2, 0.35), stranger(0.05, 0.5, 0.12, 0.2), newcomer(0.75, 0.5, 0.1, 0.18);
    FakeScene scene;
    scene.faces = {sceneFace(you.translated(0.01, 0)), sceneFace(stranger), sceneFace(newcomer)};
    Finder f(scene);
    SceneContext context;
    // The last flag marks the user's track. It stands second here, so taking the first track for
    // the user would fail.
    context.tracks = {{stranger, 99.9, false, false}, {you, 99.9, false, true}};
    f.find(100, context);
    const auto searches = f.detectors.landmarkSearches();
    ASSERT_EQ(searches.size(), 1u);
    ASSERT_EQ(searches[0].size(), 3u);
    // Judged by position, so the order of the request does not matter: only the user's moved face
    // overlaps the box at x 0.4 to 0.6.
    for (const FaceObservation& face : searches[0])
        EXPECT_EQ(face.lookJudged, !face.box.intersects(you)) << face.box.x();
}

TEST(SceneFinder, ASmallFaceFoundByATileIsFollowedWithAZoomedCrop)
{
    const QRectF small(0.2, 0.5, 0.02, 0.035);
    FakeScene scene;
    scene.faces = {sceneFace(small, 0.6)};  // the whole frame misses it
    Finder f(scene);
    const SceneFound& first = f.find(100);
    ASSERT_EQ(first.faces.size(), 1u) << "tile 0 sees it";
    SceneContext context;
    context.tracks = {{small, 100, false, false}};
    f.find(100.1, context);
    const auto searches = f.detectors.faceSearches();
    ASSERT_EQ(searches.size(), 2u);
    // The four regions of a first analysis, then the crop around the tracked face as the fifth.
    ASSERT_EQ(searches[1].size(), 5u);
    EXPECT_EQ(searches[1][4], *SceneSearch::zoomCrop(small));
}

TEST(SceneFinder, HeadsByBodyPoseAreAddedUnlessTheyAreAFaceAlreadyFound)
{
    FakeScene scene;
    scene.faces = {sceneFace(QRectF(0.4, 0.5, 0.1, 0.18))};
    // The first pose has its head on the face at x 0.45, the second stands apart, and the empty
    // one has no joints to make a head from. Hence three bodies but one head.
    scene.bodies = {frontal(0.45, 0.58), frontal(0.8, 0.6), BodyPose{}};
    Finder f(scene);
    const SceneFound& found = f.find(100);
    EXPECT_TRUE(found.bodiesSearched);
    EXPECT_EQ(found.bodies.size(), 3u) << "every pose, for the hand search";
    ASSERT_EQ(found.heads.size(), 1u);
    EXPECT_NEAR(found.heads[0].box.center().x(), 0.8, 1e-9);
    EXPECT_TRUE(found.heads[0].bothEyes);
}

TEST(SceneFinder, StrictSearchesNoBodyPoseSoATurnedHeadIsNotReported)
{
    FakeScene scene;
    scene.bodies = {frontal(0.8, 0.6)};
    Finder f(scene);
    SceneContext strict;
    strict.bodies = false;
    // The calls are a second apart, longer than the body pose cadence, so it is the context and
    // not the timing that holds the search back.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(f.find(100 + i, strict).heads.empty());
    EXPECT_EQ(f.detectors.bodySearches(), 0);
    EXPECT_EQ(f.search.lastBodies, 0);
}

TEST(SceneFinder, BodyPoseAndUpperBodiesRunOnTheirCadences)
{
    FakeScene scene;
    scene.bodies = {frontal(0.8, 0.6)};
    scene.upperBodies = {QRectF(0.6, 0.2, 0.4, 0.6)};
    Finder f(scene);
    SceneContext context;
    context.youLast = 100;
    context.youSeated = true;
    context.tracks = {{QRectF(0.4, 0.5, 0.2, 0.3), 100, false, true}};
    // The user alone, seated: body pose every 0.33 s, upper bodies every second.
    struct Step {
        double now;
        bool bodies, people;
    };
    // Each wait counts from the last run of that search: 100.34 is 0.34 s after 100, 100.6 only
    // 0.26 s after that, and 100.7 is 0.36 s after 100.34. Upper bodies wait until 101.04, 1.04 s
    // after their first run.
    const Step steps[] = {{100, true, true}, {100.2, false, false}, {100.34, true, false}, {100.6, false, false},
                          {100.7, true, false}, {101.04, true, true}};
    for (const auto& s : steps) {
        const SceneFound& found = f.find(s.now, context);
        EXPECT_EQ(found.bodiesSearched, s.bodies) << s.now;
        EXPECT_EQ(found.peopleSearched, s.people) << s.now;
        // People are reported only by the analysis that searched for them; the steps between do
        // not repeat the earlier result.
        EXPECT_EQ(found.people.size(), s.people ? 1u : 0u) << s.now;
    }
    EXPECT_EQ(f.detectors.bodySearches(), 4) << "upper bodies came from the poses already found";
    EXPECT_EQ(f.detectors.upperBodySearchesFromPoses(), 2);

    // Upper bodies due alone search for themselves.
    context.youSeated = false;
    // Both searches last ran 0.16 s ago. With the user no longer seated that is long enough for
    // upper bodies but not for body pose, so there are no fresh poses to take them from. The total
    // rises to 3 while the count from poses stays at 2.
    f.find(101.2, context);
    EXPECT_EQ(f.detectors.upperBodySearches(), 3);
    EXPECT_EQ(f.detectors.upperBodySearchesFromPoses(), 2);
}

TEST(SceneFinder, UnavailableDetectorsFindNothingAndSayWhy)
{
    FakeScene scene;
    scene.faces = {sceneFace(QRectF(0.4, 0.5, 0.1, 0.18))};
    scene.bodies = {frontal(0.8, 0.6)};
    scene.available = false;
    Finder f(scene);
    const SceneFound& found = f.find(100);
    EXPECT_TRUE(found.faces.empty());
    EXPECT_TRUE(found.heads.empty());
    EXPECT_EQ(f.finder.unavailable(), "detectors unavailable (their models are missing): faces, eyes, bodies");
    // The message follows the detectors' present state: it clears with the new scene, without
    // another analysis.
    f.detectors.setScene({});
    EXPECT_EQ(f.finder.unavailable(), "");
}

TEST(SceneFinder, TheFaceFinderSolvesThePoseWithTheWatchersFocalLength)
{
    Finder f;
    SceneContext context;
    context.focal = 0.9;
    f.find(100, context);
    EXPECT_EQ(f.detectors.focalLength(), 0.9);
}
