#include <gtest/gtest.h>

#include <cmath>

#include "platform/linux/vision/MediaPipeHandDetector.h"

using Crop = MediaPipeHandDetector::Crop;

namespace {

void expectNear(const cv::Point2f& actual, const cv::Point2f& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

struct ArmCase {
    const char* name;
    cv::Point2f wrist;
    std::optional<cv::Point2f> elbow;
    float shoulders;
    std::optional<Crop> expected;
};

class ArmCrop : public testing::TestWithParam<ArmCase> {};

}  // namespace

TEST_P(ArmCrop, ReachesPastTheWristAlongTheForearm) {
    const auto& c = GetParam();
    const auto crop = MediaPipeHandDetector::armCrop(c.wrist, c.elbow, c.shoulders);
    ASSERT_EQ(crop.has_value(), c.expected.has_value());
    if (!crop) return;
    expectNear(crop->centre, c.expected->centre);
    EXPECT_NEAR(crop->side, c.expected->side, 1e-3);
    expectNear(crop->up, c.expected->up);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmCrop,
    testing::Values(
        // Forearm of 100 px pointing up: a 140 px square, its centre 42 px above the wrist.
        ArmCase{"raised", {200, 300}, cv::Point2f(200, 400), 120, Crop{{200, 258}, 140, {0, -1}}},
        // Forearm pointing right (image x grows): the square turns with it.
        ArmCase{"sideways", {300, 200}, cv::Point2f(200, 200), 0, Crop{{342, 200}, 140, {1, 0}}},
        // Forearm toward the camera looks short: the shoulders set the size.
        ArmCase{"foreshortened", {200, 300}, cv::Point2f(200, 310), 200, Crop{{200, 258}, 140, {0, -1}}},
        // No elbow: held up, sized by the shoulders.
        ArmCase{"no elbow", {100, 100}, std::nullopt, 100, Crop{{100, 76}, 80, {0, -1}}},
        ArmCase{"elbow on the wrist", {100, 100}, cv::Point2f(100.5f, 100), 100, Crop{{100, 76}, 80, {0, -1}}},
        ArmCase{"nothing to size it", {100, 100}, std::nullopt, 0, std::nullopt}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(MediaPipeHandDetector, RegionCropIsTheUprightSquareAroundIt) {
    const Crop crop = MediaPipeHandDetector::regionCrop(cv::Rect2f(100, 50, 200, 80));
    expectNear(crop.centre, {200, 90});
    EXPECT_FLOAT_EQ(crop.side, 200);
    expectNear(crop.up, {0, -1});
}

TEST(MediaPipeHandDetector, InputCornersLandOnTheTurnedSquare) {
    const float in = MediaPipeHandDetector::kInput;
    // Upright: the input's top left is the square's top left.
    const Crop upright{{100, 100}, 56, {0, -1}};
    expectNear(MediaPipeHandDetector::toFrame(upright, {0, 0}), {72, 72});
    expectNear(MediaPipeHandDetector::toFrame(upright, {in, in}), {128, 128});
    expectNear(MediaPipeHandDetector::toFrame(upright, {in / 2, in / 2}), {100, 100});
    // Forearm pointing right: the input's top is the frame's right side.
    const Crop turned{{100, 100}, 56, {1, 0}};
    expectNear(MediaPipeHandDetector::toFrame(turned, {in / 2, 0}), {128, 100});
    expectNear(MediaPipeHandDetector::toFrame(turned, {0, 0}), {128, 72});
    expectNear(MediaPipeHandDetector::toFrame(turned, {in / 2, in}), {72, 100});
}

TEST(MediaPipeHandDetector, DecodedJointsAreNormalisedToTheSearchedRegion) {
    // A 400 x 200 frame, searched in its right half; the square covers the pixels
    // x 200...300, y 0...100 (image rows, top left), upright.
    const Crop crop{{250, 50}, 100, {0, -1}};
    const QRectF region(0.5, 0, 0.5, 1);
    std::array<float, 3 * MediaPipeHandDetector::kJoints> joints{};
    const float in = MediaPipeHandDetector::kInput;
    joints[0] = in / 2, joints[1] = in;           // wrist: bottom middle of the square
    joints[3 * 12] = in / 2, joints[3 * 12 + 1] = 0;  // middle tip: top middle
    const HandPose hand = MediaPipeHandDetector::decode(joints, 0.8f, crop, 400, 200, region);
    ASSERT_EQ(hand.joints.size(), 21u);
    EXPECT_FLOAT_EQ(hand.confidence, 0.8f);
    using J = HandPose::Joint;
    // Wrist at frame pixel (250, 100): video (0.625, 0.5), in the region (0.25, 0.5).
    EXPECT_NEAR(hand.joints.at(J::wrist).p.x(), 0.25, 1e-6);
    EXPECT_NEAR(hand.joints.at(J::wrist).p.y(), 0.5, 1e-6);
    // Middle tip at frame pixel (250, 0): the top of the picture.
    EXPECT_NEAR(hand.joints.at(J::middleTip).p.x(), 0.25, 1e-6);
    EXPECT_NEAR(hand.joints.at(J::middleTip).p.y(), 1.0, 1e-6);
    for (const auto& [joint, point] : hand.joints) EXPECT_FLOAT_EQ(point.confidence, 0.8f);
}
