/*
 * Checks QuickHands from choosing where to look for hands to reporting a sign. handArea turns a
 * recent face or body into a search square, hands() maps what was found in a region back to the
 * whole picture, and check() is run on frames with FakeDetectors, which records the areas
 * searched. Sign history lives in FrameGestureState, so consecutive check() calls must share one
 * state for a palm to fire.
 */
#include "watcher/gestures/hands/QuickHands.h"

#include "platform/camera/VideoFrame.h"
#include "platform/fake/vision/FakeDetectors.h"
#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureShare.h"

#include "HandFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using J = WatchHand::Joint;
// Also the shape of the 1280 by 720 frames below, so areas worked out here can be compared with
// the ones check() searches.
constexpr double kAspect = 16.0 / 9.0;

// What a detector reports of a made-up hand, in whole-frame coordinates.
HandPose poseOf(const WatchHand& hand)
{
    HandPose pose;
    // Joints not found are left out of the pose. The cast relies on the joint values being the
    // indexes into `points`.
    for (int j = 0; j < WatchHand::jointCount; ++j)
        if (hand.points[size_t(j)].found)
            pose.joints[J(j)] = {hand.points[size_t(j)].p, hand.points[size_t(j)].sure};
    pose.confidence = 0.9f;
    return pose;
}

// Compares within a tolerance because the expected edges are computed by a different chain of
// divisions by the aspect.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

const QRectF kFace(0.42, 0.45, 0.16, 0.28);

}  // namespace

TEST(QuickHands, TheSearchSquareFollowsTheUsersFaceOrBody)
{
    struct Case {
        const char* what;
        std::optional<GestureShare::Seen> face;
        std::optional<GestureShare::Seen> body;
        std::optional<QRectF> area;
    };
    const double now = 100;
    // 5 face heights of 0.1 is half the picture's height, a square of 0.5 / aspect wide.
    const QRectF smallFace(0.45, 0.5, 0.06, 0.1);
    // Its top is at y 0.1 + 0.5 = 0.6, as y grows upwards, so 0.2 body heights below it is y 0.5.
    const QRectF body(0.3, 0.1, 0.4, 0.5);
    // The expected squares reach 0.55 of their height below the anchor point and 0.45 above it,
    // for example 0.55 * 0.5 = 0.275 below the small face's centre. A face is preferred while it
    // is recent: half a second old is accepted, a full second is not, and then the body is tried.
    const Case cases[] = {
        {"around a recent face", GestureShare::Seen{smallFace, now - 0.5}, std::nullopt,
         QRectF(0.48 - 0.25 / kAspect, 0.55 - 0.275, 0.5 / kAspect, 0.5)},
        {"face 1.5 s old, body 0.5 s old: 0.2 body heights below the top, 1.6 body heights high (0.8)",
         GestureShare::Seen{smallFace, now - 1.5}, GestureShare::Seen{body, now - 0.5},
         QRectF(0.5 - 0.4 / kAspect, 0.5 - 0.44, 0.8 / kAspect, 0.8)},
        {"a small body: at least a quarter of the picture", std::nullopt,
         GestureShare::Seen{QRectF(0.5, 0.5, 0.05, 0.1), now},
         QRectF(0.525 - 0.125 / kAspect, 0.58 - 0.1375, 0.25 / kAspect, 0.25)},
        {"a large face: at most the whole height, clipped", GestureShare::Seen{QRectF(0.4, 0.3, 0.3, 0.5), now},
         std::nullopt, QRectF(0.55 - 0.5 / kAspect, 0, 1 / kAspect, 1)},
        {"nothing recent", GestureShare::Seen{smallFace, now - 1}, GestureShare::Seen{body, now - 2}, std::nullopt},
        {"only a sliver left inside the picture", GestureShare::Seen{QRectF(1.3, 0.5, 0.06, 0.1), now}, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        GestureShare share;
        share.face = c.face;
        share.body = c.body;
        const auto area = QuickHands::handArea(share, now, kAspect);
        // Stops the test on a mismatch, since the expected area is dereferenced below.
        ASSERT_EQ(area.has_value(), c.area.has_value()) << c.what;
        if (area) {
            // Failures inside expectRect do not name the row, so the trace adds it.
            SCOPED_TRACE(c.what);
            expectRect(*area, *c.area);
        }
    }
}

TEST(QuickHands, HandsFoundInARegionComeBackInWholePictureCoordinates)
{
    HandPose pose;
    pose.joints[J::wrist] = {QPointF(0.5, 0.25), 0.9f};
    pose.joints[J::indexTip] = {QPointF(1, 1), 0.8f};
    // Holds the same good joints as `pose` plus one that is not a number. A single hand in the
    // result therefore shows that the whole hand is dropped, not just the bad joint.
    HandPose unreadable = pose;
    unreadable.joints[J::thumbTip] = {QPointF(std::numeric_limits<double>::quiet_NaN(), 0.5), 0.9f};
    const HandPose found[] = {pose, HandPose{}, unreadable};

    // Filled beforehand to show that old entries are replaced, not added to.
    std::vector<WatchHand> hands(3);
    QuickHands::hands(found, QRectF(0.2, 0.4, 0.4, 0.2), hands);
    ASSERT_EQ(hands.size(), 1u);
    // Region origin plus the share of its size: 0.2 + 0.5 * 0.4 = 0.4 and 0.4 + 0.25 * 0.2 = 0.45.
    EXPECT_EQ(hands[0][J::wrist].p, QPointF(0.4, 0.45));
    EXPECT_FLOAT_EQ(hands[0][J::wrist].sure, 0.9f);
    EXPECT_EQ(hands[0][J::indexTip].p, QPointF(0.6, 0.6));
    EXPECT_FALSE(hands[0][J::thumbTip].found);
}

TEST(QuickHands, ASeatedUserIsSearchedInTheWholePictureAStandingOneAroundTheFace)
{
    struct Case {
        const char* what;
        bool seated;
        QRectF area;
    };
    GestureShare standing;
    standing.face = GestureShare::Seen{kFace, 10};
    // For the standing user, 5 * 0.28 = 1.4 is capped at the full height. The square runs from y
    // 0.04 up to the clipped top at 1, and from x 0.22 to 0.78, so the palm at x 0.3 lies inside
    // both areas.
    const Case cases[] = {{"seated", true, QRectF(0, 0, 1, 1)},
                          {"standing", false, *QuickHands::handArea(standing, 10, kAspect)}};
    // Detectors and state are new for each row, so the seated palm cannot count towards the
    // standing one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDetectors detectors;
        FakeScene scene;
        HandFixture palm;
        palm.wrist = {0.3, 0.35};
        scene.hands = {poseOf(palm.make())};
        detectors.setScene(scene);
        QuickHands quick(detectors);
        FrameGestureState state;
        GestureShare share;
        share.seated = c.seated;
        share.face = GestureShare::Seen{kFace, 10};
        const FramePtr frame = VideoFrame::filled(1280, 720, 100);

        EXPECT_FALSE(quick.check(state, *frame, share, 10.0));
        // The second palm frame, 30 ms after the first, completes the sign.
        EXPECT_EQ(quick.check(state, *frame, share, 10.03), WatchHandSign::palm);
        // One search per frame, so a second look at the same frame would fail here.
        ASSERT_EQ(detectors.handSearches().size(), 2u);
        expectRect(detectors.handSearches()[0], c.area);
        // The palm beside the face also stamps the time of the latest frame, which is what keeps
        // winks quiet.
        EXPECT_EQ(state.handNearFace, 10.03);
    }
}

TEST(QuickHands, WithoutARecentFaceOrBodyAStandingUserIsNotSearched)
{
    FakeDetectors detectors;
    QuickHands quick(detectors);
    FrameGestureState state;
    GestureShare share;
    // Two seconds old by the time of the check, and there is no body to fall back on.
    share.face = GestureShare::Seen{kFace, 10};
    const FramePtr frame = VideoFrame::filled(1280, 720, 100);
    EXPECT_FALSE(quick.check(state, *frame, share, 12));
    EXPECT_TRUE(detectors.handSearches().empty());
    // The frame still counts for the sign history.
    ASSERT_EQ(state.signs.signHistory.size(), 1u);
    // An entry without a sign records that nothing was shown in this frame.
    EXPECT_FALSE(state.signs.signHistory[0].sign);
}
