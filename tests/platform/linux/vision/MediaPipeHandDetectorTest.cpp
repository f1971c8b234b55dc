#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/vision/hands/MediaPipeHandDetector.h"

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

namespace {

struct SquaresCase {
    const char* name;
    cv::Rect2f area;
    float frameHeight;
    size_t count;
};

class SearchSquares : public testing::TestWithParam<SquaresCase> {};

}  // namespace

TEST_P(SearchSquares, HoldEveryHandOfATwelfthOfTheFrameWhole) {
    const SquaresCase& c = GetParam();
    const auto squares = MediaPipeHandDetector::searchSquares(c.area, c.frameHeight);
    EXPECT_EQ(squares.size(), c.count);
    for (const auto& square : squares) {
        EXPECT_FLOAT_EQ(square.width, square.height);
        EXPECT_LT(square.width, std::max(c.area.width, c.area.height));
        EXPECT_LE(square.x, c.area.br().x);
        EXPECT_LE(c.area.x, square.br().x);
    }
    if (squares.empty()) return;
    // Every hand of a twelfth of the frame's height lies whole in one of the smallest squares.
    const float smallest = squares.back().width;
    const float hand = c.frameHeight / 12;
    for (float y = c.area.y; y + hand <= c.area.br().y; y += hand / 3)
        for (float x = c.area.x; x + hand <= c.area.br().x; x += hand / 3) {
            const cv::Rect2f box(x, y, hand, hand);
            const bool held = std::any_of(squares.begin(), squares.end(), [&](const cv::Rect2f& square) {
                return square.width == smallest && (square & box).area() >= box.area() * 0.999f;
            });
            ASSERT_TRUE(held) << box;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchSquares,
    testing::Values(
        // Two squares of the height, then six of 500 pixels.
        SquaresCase{"wide_frame", {0, 0, 1280, 720}, 720, 8},
        SquaresCase{"four_by_three", {0, 0, 640, 480}, 480, 8},
        // A square area around a standing user's face: its own square is enough.
        SquaresCase{"square_area", {300, 100, 400, 400}, 720, 0},
        SquaresCase{"tall_narrow_area", {500, 0, 300, 720}, 720, 2}),
    [](const testing::TestParamInfo<SquaresCase>& info) { return std::string(info.param.name); });

TEST(MediaPipeHandDetector, PalmCropReachesTowardsTheFingers) {
    PalmDetector::Palm palm;
    palm.box = cv::Rect2f(100, 100, 40, 40);
    // Fingers up: the square reaches half the palm's height above it.
    palm.wrist = {120, 140}, palm.middleKnuckle = {120, 100};
    Crop crop = MediaPipeHandDetector::palmCrop(palm);
    expectNear(crop.centre, {120, 100});
    EXPECT_FLOAT_EQ(crop.side, 104);
    expectNear(crop.up, {0, -1});
    EXPECT_FLOAT_EQ(crop.presence, MediaPipeHandDetector::kSearchPresence);
    // Fingers to the right: the square turns with them.
    palm.wrist = {100, 120}, palm.middleKnuckle = {130, 120};
    crop = MediaPipeHandDetector::palmCrop(palm);
    expectNear(crop.centre, {140, 120});
    expectNear(crop.up, {1, 0});
}

TEST(MediaPipeHandDetector, FollowCropSitsOnThePalmTurnedFromTheWrist) {
    using J = HandPose::Joint;
    // An upright hand: the palm's joints span x 80...120, y 100...160 (wrist at the
    // bottom), the fingertips far above, which the square leaves out of its size.
    std::array<cv::Point2f, MediaPipeHandDetector::kJoints> joints;
    joints.fill({100, 130});
    joints[size_t(J::wrist)] = {100, 160};
    joints[size_t(J::indexMCP)] = {80, 110};
    joints[size_t(J::littleMCP)] = {120, 110};
    joints[size_t(J::middleMCP)] = {100, 110};
    joints[size_t(J::middlePIP)] = {100, 100};
    joints[size_t(J::middleTip)] = {100, 40};
    Crop crop = MediaPipeHandDetector::followCrop(joints);
    expectNear(crop.up, {0, -1});
    EXPECT_FLOAT_EQ(crop.side, 120);
    // The middle of the span, moved up a tenth of its height.
    expectNear(crop.centre, {100, 124});
    // The same hand lying to the right turns the square with it.
    for (auto& p : joints) p = {300 - p.y, p.x};
    crop = MediaPipeHandDetector::followCrop(joints);
    expectNear(crop.up, {1, 0});
    EXPECT_FLOAT_EQ(crop.side, 120);
}

TEST(PalmDetector, DecodesBoxAndPointsFromTheAnchor) {
    // Anchor 0 is the first cell of the 32 x 32 grid, centred at 4/256 of the square.
    std::array<float, 19> values{};
    values[0] = 0;                      // score 0.5
    values[1] = 28, values[2] = 60;     // box centre offset, input pixels
    values[3] = 32, values[4] = 16;     // box size
    values[5] = -4, values[6] = 10;     // wrist
    values[9] = 4, values[10] = -12;    // middle finger's knuckle (the third point)
    const cv::Rect2f square(100, 50, 512, 512);  // twice the input's size
    const PalmDetector::Palm palm = PalmDetector::decode(values.data(), 0, square);
    EXPECT_FLOAT_EQ(palm.score, 0.5f);
    EXPECT_NEAR(palm.box.x, 100 + 2 * (4 + 28 - 16), 1e-3);
    EXPECT_NEAR(palm.box.y, 50 + 2 * (4 + 60 - 8), 1e-3);
    EXPECT_NEAR(palm.box.width, 64, 1e-3);
    EXPECT_NEAR(palm.box.height, 32, 1e-3);
    expectNear(palm.wrist, {100 + 2 * (4 - 4), 50 + 2 * (4 + 10)});
    expectNear(palm.middleKnuckle, {100 + 2 * (4 + 4), 50 + 2 * (4 - 12)});
    EXPECT_EQ(PalmDetector::anchors(), 2944);
}
