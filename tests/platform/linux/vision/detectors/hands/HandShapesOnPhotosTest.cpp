// The real hand detector's joints against the watcher's hand shape tests, on
// small pictures made from the package photos (see README.md): an open hand
// held up, a hand curled into a fist, and a hand hanging down.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/hands/HandPhotos.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureShare.h"
#include "watcher/gestures/hands/HandShapes.h"
#include "watcher/gestures/hands/QuickHands.h"

namespace {

// The hands found in a region of a picture, in whole-picture coordinates.
std::vector<WatchHand> handsIn(const cv::Mat& picture, const QRectF& region) {
    EXPECT_FALSE(picture.empty()) << "photo missing (tools/setup/models.sh and the test packages provide it)";
    if (picture.empty()) return {};
    const FramePtr frame = FrameImages::fromBgr(picture);
    std::vector<WatchHand> hands;
    QuickHands::hands(DetectorModels::get().hands.hands(*frame, region, QuickHands::maxHands), region, hands);
    return hands;
}

double aspectOf(const cv::Mat& picture) { return double(picture.cols) / std::max(picture.rows, 1); }

}  // namespace

TEST(HandShapesOnPhotos, AnOpenHandHeldUpIsAPalm) {
    // OpenCV's hand sample lies on a table, fingers to the right: turned upright.
    cv::Mat hand = Photos::load(Photos::openHand());
    if (!hand.empty()) cv::rotate(hand, hand, cv::ROTATE_90_COUNTERCLOCKWISE);
    const auto hands = handsIn(hand, QRectF(0.05, 0.05, 0.9, 0.9));
    ASSERT_EQ(hands.size(), 1u);
    const PalmShape shape = HandShapes::palmShape(hands[0], aspectOf(hand));
    EXPECT_TRUE(shape.ok) << shape.why();
    EXPECT_EQ(shape.out, 4) << shape.why();
    EXPECT_GT(shape.up, 0.9) << shape.why();
    EXPECT_GE(shape.spread, 0.3) << shape.why();
    EXPECT_FALSE(HandShapes::isFist(hands[0], aspectOf(hand)));
}

TEST(HandShapesOnPhotos, ACurledHandIsAnUprightFist) {
    // Sample 4: a hand gripping a shoulder, fingers curled, knuckles up.
    const cv::Mat photo = Photos::load(Photos::faceApiSample(4));
    const cv::Mat grip = photo.empty() ? photo : photo(cv::Rect(646, 341, 360, 360)).clone();
    const auto hands = handsIn(grip, QRectF(0.1, 0.1, 0.8, 0.8));
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_TRUE(HandShapes::isFist(hands[0], aspectOf(grip)));
    EXPECT_TRUE(HandShapes::fistUpright(hands[0], aspectOf(grip)));
    EXPECT_FALSE(HandShapes::palmShape(hands[0], aspectOf(grip)).ok);
}

TEST(HandShapesOnPhotos, AHandHangingDownIsNeither) {
    // Sample 2: a hand resting on a knee, fingers down.
    const cv::Mat photo = Photos::load(Photos::faceApiSample(2));
    const auto hands = handsIn(photo, QRectF(0.40, 0.05, 0.13, 0.22));
    ASSERT_EQ(hands.size(), 1u);
    const PalmShape shape = HandShapes::palmShape(hands[0], aspectOf(photo));
    EXPECT_FALSE(shape.ok);
    EXPECT_EQ(shape.outcome, PalmShape::Outcome::notPointingUp) << shape.why();
    EXPECT_FALSE(HandShapes::isFist(hands[0], aspectOf(photo)));
    EXPECT_FALSE(HandShapes::fistUpright(hands[0], aspectOf(photo)));
}

namespace {

struct SignCase {
    const char* hand;
    WatchHandSign sign;
};

class SignBesideTheFace : public testing::TestWithParam<SignCase> {};

}  // namespace

// The user close to the camera at the desk (the astronaut's portrait filling the
// height of a 1280 x 720 frame), a hand raised beside the face with no arm in view:
// the whole picture is searched without body poses, and the sign fires.
TEST_P(SignBesideTheFace, IsFoundAndDecided) {
    const SignCase& c = GetParam();
    const HandPhotos::Cutout hand = std::string(c.hand) == "palm" ? HandPhotos::openHand() : HandPhotos::fist();
    const cv::Mat picture = HandPhotos::atTheDesk(&hand);
    ASSERT_FALSE(picture.empty()) << "photo missing (the test packages and tools/setup/models.sh provide it)";
    const FramePtr frame = FrameImages::fromBgr(picture);

    const auto faces = DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1)});
    ASSERT_FALSE(faces.empty() || faces[0].empty());
    MediaPipeHandDetector detector(DetectorModels::tested());
    QuickHands quick(detector);
    FrameGestureState state;
    GestureShare share;
    share.seated = true;
    std::optional<WatchHandSign> fired;
    double now = 100;
    for (int frameIndex = 0; frameIndex < 24 && !fired; ++frameIndex, now += 1 / 30.0) {
        share.face = GestureShare::Seen{faces[0][0].box, now};
        fired = quick.check(state, *frame, share, now);
    }
    ASSERT_TRUE(fired.has_value());
    EXPECT_EQ(*fired, c.sign);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignBesideTheFace,
                         testing::Values(SignCase{"palm", WatchHandSign::palm}, SignCase{"fist", WatchHandSign::fist}),
                         [](const testing::TestParamInfo<SignCase>& info) { return std::string(info.param.hand); });
