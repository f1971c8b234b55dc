// The hand search without body poses: hands pasted into plain 1280 x 720 frames
// are found wherever they are, from a twelfth of the frame's height upward, and
// the photos without people give none.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/hands/HandPhotos.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The palm search's round of squares over a 1280 x 720 frame (one square every
// other call), and a few more calls.
constexpr int kRound = 9 * int(MediaPipeHandDetector::kPalmEvery);
constexpr int kCalls = kRound + 3;
const QRectF kWhole(0, 0, 1, 1);

// Where a hand's joints lie, image pixels of the frame.
cv::Rect2f jointBox(const HandPose& hand) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& [joint, point] : hand.joints) {
        const float x = float(point.p.x() * kWidth), y = float((1 - point.p.y()) * kHeight);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

struct SizeCase {
    const char* hand;
    int height;
    cv::Point centre;
};

class HandSearchSizes : public testing::TestWithParam<SizeCase> {};

}  // namespace

TEST_P(HandSearchSizes, AHandIsFoundAnywhereInTheWholeFrame) {
    const SizeCase& c = GetParam();
    const HandPhotos::Cutout hand = std::string(c.hand) == "palm" ? HandPhotos::openHand() : HandPhotos::fist();
    ASSERT_FALSE(hand.empty()) << "photo missing (tools/setup/models.sh and the test packages provide it)";
    cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar(90, 100, 110));
    const cv::Rect placed = HandPhotos::paste(picture, hand, c.height, c.centre);
    const FramePtr frame = FrameImages::fromBgr(picture);
    MediaPipeHandDetector detector(DetectorModels::tested());
    ASSERT_TRUE(detector.available());
    int foundAt = -1;
    std::vector<HandPose> hands;
    for (int call = 0; call < kCalls && foundAt < 0; ++call) {
        hands = detector.hands(*frame, kWhole, 4);
        if (!hands.empty()) foundAt = call;
    }
    ASSERT_GE(foundAt, 0) << "not found in " << kCalls << " calls";
    ASSERT_EQ(hands.size(), 1u);
    // On the hand, and as large as it.
    const cv::Rect2f joints = jointBox(hands[0]);
    const cv::Rect2f around(float(placed.x) - 0.2f * float(placed.height), float(placed.y) - 0.2f * float(placed.height),
                            1.4f * float(placed.height) + float(placed.width), 1.4f * float(placed.height));
    EXPECT_EQ((joints & around).area(), joints.area()) << joints << " outside " << around;
    EXPECT_GT(std::max(joints.width, joints.height), 0.5f * float(c.height));
    // Once found, the hand is followed on every later frame.
    for (int call = 0; call < 4; ++call) EXPECT_EQ(detector.hands(*frame, kWhole, 4).size(), 1u) << "call " << call;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandSearchSizes,
    testing::Values(SizeCase{"palm", 60, {120, 100}}, SizeCase{"palm", 60, {1150, 620}},
                    SizeCase{"palm", 60, {640, 360}}, SizeCase{"palm", 90, {400, 600}},
                    SizeCase{"palm", 150, {1150, 620}}, SizeCase{"palm", 250, {120, 130}},
                    SizeCase{"fist", 60, {1150, 620}}, SizeCase{"fist", 90, {120, 100}},
                    SizeCase{"fist", 150, {640, 360}}, SizeCase{"fist", 250, {1100, 560}}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        return std::string(info.param.hand) + std::to_string(info.param.height) + "px" +
               std::to_string(info.param.centre.x) + "x" + std::to_string(info.param.centre.y);
    });

TEST(HandSearch, PhotosWithoutHandsGiveNone) {
    std::vector<std::string> paths = Photos::withoutPeople();
    paths.push_back(Photos::astronaut());
    for (const auto& path : paths) {
        const cv::Mat picture = Photos::fitted(Photos::load(path), {kWidth, kHeight});
        ASSERT_FALSE(picture.empty()) << path << " missing (opencv-doc, python3-skimage)";
        const FramePtr frame = FrameImages::fromBgr(picture);
        MediaPipeHandDetector detector(DetectorModels::tested());
        for (int call = 0; call < kRound; ++call)
            EXPECT_TRUE(detector.hands(*frame, kWhole, 4).empty()) << path << ", call " << call;
    }
}
