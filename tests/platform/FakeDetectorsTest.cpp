/*
 * Checks that the scripted detectors answer from a FakeScene as real ones would, so tests built on
 * them can rely on the geometry. Each test builds a fake from the shared scene, searches a plain
 * grey frame whose pixels play no part in the expected answers, and compares the results with the
 * script. The fake also records its searches, including those that find nothing, and the tests
 * read these records back afterwards.
 */
#include <gtest/gtest.h>

#include "platform/fake/vision/FakeDetectors.h"

namespace {

// Boxes and joints are fractions of the frame. The numbers are picked so that the regions searched
// below separate the two faces and give round results for the hand; moving one changes the
// expected values in several tests.
FakeScene scene() {
    FakeScene s;
    FakeScene::Face big;
    big.box = QRectF(0.4, 0.5, 0.2, 0.3);
    big.yaw = 12;
    big.pitch = -3;
    FaceLandmarks marks;
    marks.leftEye = {{10, 10}, {12, 11}, {14, 10}, {12, 9}};
    big.landmarks = marks;
    big.print = FeaturePrint{1, {1, 2}};
    // Differs from the near print only in its second value, which is how a test tells which one
    // came back.
    big.farPrint = FeaturePrint{1, {1, 3}};
    FakeScene::Face small;
    small.box = QRectF(0.05, 0.5, 0.02, 0.03);
    // A region wider than 0.6 of the frame misses this face: the full width of 1 does, 0.55 does
    // not.
    small.maxRegionWidth = 0.6;  // only tiles and crops see it
    s.faces = {big, small};
    HandPose hand;
    hand.joints[HandPose::Joint::wrist] = {QPointF(0.75, 0.25), 0.9f};
    hand.joints[HandPose::Joint::indexTip] = {QPointF(0.8, 0.45), 0.8f};
    s.hands = {hand};
    return s;
}

}  // namespace

TEST(FakeDetectors, AnswersEachRegionOfABatchAndRecordsIt) {
    FakeDetectors fake(scene());
    const auto frame = VideoFrame::filled(64, 48, 100);
    // Results keep the order of these regions: the whole frame, a part narrow enough for the small
    // face, and an empty corner.
    const std::vector<QRectF> regions = {{0, 0, 1, 1}, {0, 0, 0.55, 0.60}, {0.9, 0.9, 0.1, 0.1}};
    const auto results = fake.faces(*frame, regions);
    ASSERT_EQ(results.size(), 3u);
    ASSERT_EQ(results[0].size(), 1u);  // the small face is missed by the whole frame
    EXPECT_EQ(results[0][0].box, QRectF(0.4, 0.5, 0.2, 0.3));
    EXPECT_EQ(*results[0][0].yaw, 12);
    // The region ends at x 0.55 and y 0.60. The small face ends at 0.07 and 0.53 and fits; the big
    // one reaches 0.6 and 0.8, so it is only partly inside and is left out.
    ASSERT_EQ(results[1].size(), 1u);
    EXPECT_EQ(results[1][0].box, QRectF(0.05, 0.5, 0.02, 0.03));
    EXPECT_TRUE(results[2].empty());
    // One record per call, holding all its regions, not one per region.
    ASSERT_EQ(fake.faceSearches().size(), 1u);
    EXPECT_EQ(fake.faceSearches()[0], regions);
}

TEST(FakeDetectors, LandmarksGoToTheOverlappingFace) {
    FakeDetectors fake(scene());
    const auto frame = VideoFrame::filled(64, 48, 100);
    // The first box is shifted by 0.01 from the scripted face, so an exact comparison would not
    // find it.
    const auto marks = fake.landmarks(*frame, {FaceObservation{QRectF(0.41, 0.5, 0.2, 0.3), {}, {}, 1},
                                               FaceObservation{QRectF(0.05, 0.5, 0.02, 0.03), {}, {}, 1}});
    // Faces without landmarks are dropped, so results cannot be paired with the request by index;
    // the box, returned as it was asked for, links them.
    ASSERT_EQ(marks.size(), 1u);  // the small face has no scripted landmarks
    EXPECT_EQ(marks[0].box, QRectF(0.41, 0.5, 0.2, 0.3));
    EXPECT_EQ(marks[0].leftEye.size(), 4u);
    EXPECT_EQ(fake.landmarkSearches().size(), 1u);
}

TEST(FakeDetectors, HandsComeBackNormalisedToTheSearchedRegion) {
    FakeDetectors fake(scene());
    const auto frame = VideoFrame::filled(64, 48, 100);
    const auto hands = fake.hands(*frame, QRectF(0.5, 0, 0.5, 0.5), 4);
    ASSERT_EQ(hands.size(), 1u);
    const QPointF wrist = hands[0].joints.at(HandPose::Joint::wrist).p;
    // The wrist at (0.75, 0.25) in a region starting at (0.5, 0) and 0.5 wide and high becomes
    // (0.25 / 0.5, 0.25 / 0.5). The fingertip's y is 0.45 / 0.5 = 0.9.
    EXPECT_DOUBLE_EQ(wrist.x(), 0.5);
    EXPECT_DOUBLE_EQ(wrist.y(), 0.5);
    EXPECT_DOUBLE_EQ(hands[0].joints.at(HandPose::Joint::indexTip).p.y(), 0.9);
    EXPECT_TRUE(fake.hands(*frame, QRectF(0, 0.5, 0.5, 0.5), 4).empty());
    // The last argument caps the number of hands, so 0 gives none even where one is present.
    EXPECT_TRUE(fake.hands(*frame, QRectF(0.5, 0, 0.5, 0.5), 0).empty());
    EXPECT_EQ(fake.handSearches().size(), 3u);
}

TEST(FakeDetectors, PrintsNearAndFar) {
    FakeDetectors fake(scene());
    const auto frame = VideoFrame::filled(64, 48, 100);
    // The crop spans 0.35 to 0.65 by 0.45 to 0.85 and so holds the whole big face. The flag picks
    // the near or far print.
    EXPECT_EQ(fake.print(*frame, QRectF(0.35, 0.45, 0.3, 0.4), false)->values, (std::vector<float>{1, 2}));
    EXPECT_EQ(fake.print(*frame, QRectF(0.35, 0.45, 0.3, 0.4), true)->values, (std::vector<float>{1, 3}));
    EXPECT_FALSE(fake.print(*frame, QRectF(0.9, 0.9, 0.1, 0.1), false));
    ASSERT_EQ(fake.printSearches().size(), 3u);
    EXPECT_TRUE(fake.printSearches()[1].second);
}

TEST(FakeDetectors, FailingOrUnavailableSceneAnswersEmpty) {
    // The first pass fails while available, the second is unavailable without failing; both must
    // look alike to callers.
    for (bool unavailable : {false, true}) {
        FakeScene s = scene();
        s.failing = !unavailable;
        s.available = !unavailable;
        // Bodies are scripted so that the empty answers below come from the failure and not from
        // an empty scene.
        s.bodies = {BodyPose{}};
        s.upperBodies = {QRectF(0, 0, 0.5, 0.5)};
        FakeDetectors fake(s);
        const auto frame = VideoFrame::filled(64, 48, 100);
        EXPECT_EQ(fake.available(), !unavailable);
        const auto faces = fake.faces(*frame, {QRectF(0, 0, 1, 1)});
        // Even then there is one entry per region, so callers can index the result without
        // checking for failure.
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_TRUE(faces[0].empty());
        EXPECT_TRUE(fake.bodies(*frame).empty());
        EXPECT_TRUE(fake.upperBodies(*frame).empty());
        EXPECT_FALSE(fake.print(*frame, QRectF(0, 0, 1, 1), false));
        // The failed body search still counts, while the upper-body search does not add to this
        // number.
        EXPECT_EQ(fake.bodySearches(), 1);
    }
}
