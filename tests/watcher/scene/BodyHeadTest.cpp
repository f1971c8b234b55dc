/*
 * Checks how a head is derived from body pose joints and when such a head counts as a face already
 * known. The first test builds poses joint by joint, passes them to BodyHead::of and compares the
 * box, turn and eye flag with figures worked out by hand. The second sets a head's box directly
 * and asks isAt about a face box. Both walk a table of cases.
 */
#include "platform/vision/BodyPose.h"
#include "watcher/scene/BodyHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using J = BodyPose::Joint;

// The default confidence lies above the 0.3 limit, so a row states one only where the limit itself
// is under test.
struct Joint {
    J joint;
    double x, y;
    float confidence = 0.9f;
};

BodyPose pose(std::initializer_list<Joint> joints)
{
    // Joints left out of the list stay absent from the map, which is how the rows express an ear,
    // eye or nose that was not found.
    BodyPose body;
    for (const auto& j : joints)
        body.joints[j.joint] = {QPointF(j.x, j.y), j.confidence};
    return body;
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

} // namespace

TEST(BodyHead, WidthTurnAndBoxFromTheFaceJoints)
{
    // The person's right ear shows on the picture's left in an un-mirrored picture.
    struct Case {
        const char* what;
        BodyPose body;
        double width;  // 0: no head
        double turn;
        bool bothEyes;
    };
    const double aspect = 16.0 / 9;
    // In the first row the ears span 0.10, so the width is 1.15 * 0.10 = 0.115. The nose is 0.01
    // beyond their middle at 0.45 and half the span is 0.05, so the turn is asin(0.18), about 10.4
    // degrees.
    const Case cases[] = {
        {"both ears: 1.15 ear spans, turned by the nose between them",
         pose({{J::rightEar, 0.40, 0.6}, {J::leftEar, 0.50, 0.6}, {J::rightEye, 0.43, 0.62}, {J::leftEye, 0.47, 0.62},
               {J::nose, 0.46, 0.6}}),
         0.115, degrees(std::asin(0.9 * 0.01 / 0.05)), true},
        {"ears too close: 2.6 eye spans, turn from the ears",
         pose({{J::rightEar, 0.450, 0.6}, {J::leftEar, 0.455, 0.6}, {J::rightEye, 0.44, 0.62}, {J::leftEye, 0.46, 0.62},
               {J::nose, 0.45, 0.6}}),
         0.052, degrees(std::asin(std::clamp(0.9 * -0.0025 / 0.0025, -1.0, 1.0))), true},
        {"one ear: 1.6 ear-to-nose spans; nose right of the right ear turns +65",
         pose({{J::rightEar, 0.40, 0.6}, {J::rightEye, 0.44, 0.62}, {J::nose, 0.45, 0.6}}), 0.08, 65, false},
        {"the left ear alone, nose to its left: -65",
         pose({{J::leftEar, 0.50, 0.6}, {J::leftEye, 0.46, 0.62}, {J::nose, 0.45, 0.6}}), 0.08, -65, false},
        {"the left ear is taken when both are there but too close, and no eyes pair",
         pose({{J::leftEar, 0.455, 0.6}, {J::rightEar, 0.452, 0.6}, {J::leftEye, 0.46, 0.62}, {J::nose, 0.445, 0.6}}),
         0.016, degrees(std::asin(std::clamp(0.9 * (0.445 - 0.4535) / 0.0015, -1.0, 1.0))), false},
        {"no ears: eye spans, turn from the nose between the eyes",
         pose({{J::rightEye, 0.44, 0.62}, {J::leftEye, 0.48, 0.62}, {J::nose, 0.465, 0.6}}), 0.104, 90 * 0.005 / 0.04,
         true},
        {"no ears, one eye: no width", pose({{J::rightEye, 0.44, 0.62}, {J::nose, 0.465, 0.6}}), 0, 0, false},
        {"too small: below 0.012", pose({{J::rightEye, 0.440, 0.62}, {J::leftEye, 0.444, 0.62}, {J::nose, 0.442, 0.6}}),
         0, 0, true},
        {"no nose", pose({{J::rightEar, 0.40, 0.6}, {J::leftEar, 0.50, 0.6}, {J::rightEye, 0.43, 0.62}}), 0, 0, false},
        {"no eye", pose({{J::rightEar, 0.40, 0.6}, {J::leftEar, 0.50, 0.6}, {J::nose, 0.45, 0.6}}), 0, 0, false},
        {"joints at 0.3 or less are not located",
         pose({{J::rightEar, 0.40, 0.6, 0.3f}, {J::leftEar, 0.50, 0.6}, {J::rightEye, 0.43, 0.62, 0.2f},
               {J::leftEye, 0.47, 0.62}, {J::nose, 0.46, 0.6}}),
         0.064, -65, false},
        {"the nose itself unsure", pose({{J::rightEye, 0.44, 0.62}, {J::leftEye, 0.48, 0.62}, {J::nose, 0.46, 0.6, 0.3f}}),
         0, 0, true},
    };
    for (const auto& c : cases) {
        const auto head = BodyHead::of(c.body, aspect);
        // Asserting here keeps a wrongly missing head from slipping through the skip below. For
        // rows of width 0 the turn and eye flag are not compared.
        ASSERT_EQ(head.has_value(), c.width > 0) << c.what;
        if (!head)
            continue;
        EXPECT_NEAR(head->box.width(), c.width, 1e-9) << c.what;
        // Width and height are fractions of different picture sides, so the aspect converts
        // between them: a width of 0.115 gives a height of about 0.245.
        EXPECT_NEAR(head->box.height(), aspect * 1.2 * c.width, 1e-9) << c.what;
        const QPointF nose = c.body.joints.at(J::nose).p;
        EXPECT_NEAR(head->box.x(), nose.x() - 0.5 * c.width, 1e-9) << c.what;
        EXPECT_NEAR(head->box.y(), nose.y() - 0.55 * head->box.height(), 1e-9) << c.what;
        EXPECT_NEAR(head->turn, c.turn, 1e-9) << c.what;
        EXPECT_EQ(head->bothEyes, c.bothEyes) << c.what;
    }
}

TEST(BodyHead, IsAFaceWhenItsCentreLiesWithinSixTenthsOfTheFaceAround)
{
    // The growth is 0.6 of the face's own size on every side: 0.6 * 0.1 = 0.06 in x and 0.6 * 0.2
    // = 0.12 in y.
    const QRectF face(0.4, 0.4, 0.1, 0.2);  // grown: x 0.34...0.56, y 0.28...0.72
    struct Case {
        double x, y;
        bool atFace;
    };
    const Case cases[] = {
        {0.45, 0.5, true}, {0.341, 0.5, true}, {0.559, 0.5, true}, {0.45, 0.281, true},  {0.45, 0.719, true},
        {0.339, 0.5, false}, {0.561, 0.5, false}, {0.45, 0.279, false}, {0.45, 0.721, false},
    };
    for (const auto& c : cases) {
        BodyHead head;
        // The box is centred on the case's point. Near the limit it straddles the grown face, so a
        // test for overlapping boxes instead of the centre would fail the false rows.
        head.box = QRectF(c.x - 0.02, c.y - 0.03, 0.04, 0.06);
        EXPECT_EQ(head.isAt(face), c.atFace) << c.x << ", " << c.y;
    }
}
