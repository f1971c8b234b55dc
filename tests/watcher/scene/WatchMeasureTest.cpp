/*
 * Checks how WatchMeasure turns a face observation, its landmarks and the luma picture into
 * readings of the head and eyes, and how goodView judges the result. Most tests start from the
 * same frontal face, spoil or move one thing, and look at which readings vanish and which stay.
 * The readings fall into layers: box and angles need only the observation, the eye geometry and
 * turn need landmarks, and textures, templates and bands need pixels as well. Optional fields tell
 * "not measured" apart from a measured zero.
 */
#include "watcher/scene/WatchMeasure.h"

#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "watcher/scene/LumaFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 180 / pi, because std::atan gives radians and the turn is in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The last value, 4, comes out as the measure's roll. Passing std::nullopt for an angle plays a
// detector that gave none.
FaceObservation observation(std::optional<double> yaw = 10, std::optional<double> pitch = -5)
{
    return {QRectF(0.3, 0.3, 0.4, 0.5), yaw, pitch, 0.9f, 4};
}

// A face of a person facing the camera in an un-mirrored picture: their left
// eye appears on the right, at x 120, their right eye at x 80, both 20 pixels
// wide; the left 6 high, the right 8.
FaceLandmarks frontalFace()
{
    FaceLandmarks face;
    face.leftEye = eyeOutline({120, 90}, 20, 6);
    face.rightEye = eyeOutline({80, 90}, 20, 8);
    face.leftPupil = {{122, 90}};
    face.rightPupil = {{81, 90}};
    // y grows upward in these points: the eyes are at 90 and the tip of the crest, its lowest
    // point, at 75.
    face.noseCrest = {{100, 95}, {100, 85}, {102, 75}};
    face.nose = {{96, 72}, {104, 72}};
    return face;
}

// A textured picture, so that templates and textures exist.
LumaFixture texture(int width = 200, int height = 150)
{
    LumaFixture picture(width, height);
    // The value climbs by 7 per pixel in x and by 13 in y, wrapping at 256, so no window cut from
    // it is flat.
    picture.paint([](int x, int y) { return (x * 7 + y * 13) % 256; });
    return picture;
}

TEST(WatchMeasure, AFrontalFaceIsMeasuredInFull)
{
    const LumaFixture picture = texture();
    const FaceLandmarks face = frontalFace();
    const WatchMeasure m = WatchMeasure::measure(observation(), &face, picture.view());
    EXPECT_EQ(m.box, QRectF(0.3, 0.3, 0.4, 0.5));
    EXPECT_EQ(m.yaw, 10);
    EXPECT_EQ(m.pitch, -5);
    EXPECT_EQ(m.roll, 4);
    ASSERT_TRUE(m.eyes);
    // Openness is height over width: 8 / 20 = 0.4 for the right eye and 6 / 20 = 0.3 for the left.
    // The single `openness` below is their mean, 0.35.
    EXPECT_DOUBLE_EQ((*m.eyes)[0], 0.4) << "the eye with the smaller x, the person's right, first";
    EXPECT_DOUBLE_EQ((*m.eyes)[1], 0.3);
    EXPECT_DOUBLE_EQ(*m.openness, 0.35);
    EXPECT_EQ(m.eyePixels, 20);
    // The lowest crest point sits 2 pixels toward larger x of the eyes'
    // middle; the eyes are 40 apart.
    ASSERT_TRUE(m.turn);
    // The divisor 24 is 0.6 times the distance of 40 between the eyes, which gives about 4.8
    // degrees.
    EXPECT_NEAR(*m.turn, std::atan(2.0 / 24) * kDegreesPerRadian, 1e-9);
    // Pupils 0.1 and 0.05 eye widths toward larger x.
    ASSERT_TRUE(m.pupil);
    // The offsets of both pupils are averaged: (0.1 + 0.05) / 2.
    EXPECT_NEAR(*m.pupil, 0.075, 1e-12);
    EXPECT_TRUE(m.detail);
    EXPECT_TRUE(m.patches);
    EXPECT_TRUE(m.irises);
    EXPECT_FALSE(m.bodyOnly);
    EXPECT_TRUE(m.bothEyes);
}

TEST(WatchMeasure, AnObservationWithoutYawOrPitchHasNoYawAndPitchZero)
{
    // Null landmarks and an empty view are valid input; the observation alone fills the measure.
    const WatchMeasure m = WatchMeasure::measure(observation(std::nullopt, std::nullopt), nullptr, LumaView{});
    EXPECT_FALSE(m.yaw);
    // An empty optional does not equal 0, so this also proves that the pitch is set. Only a
    // missing yaw stays missing.
    EXPECT_EQ(m.pitch, 0);
}

TEST(WatchMeasure, TheGateLeavesOnlyBoxYawAndPitch)
{
    const LumaFixture picture = texture();
    // Each variant spoils one thing in an otherwise complete face, so the gate can have closed for
    // that reason only. They are named locals because the table keeps pointers to them.
    FaceLandmarks threePoints = frontalFace();
    threePoints.leftEye.resize(3);
    FaceLandmarks noRightEye = frontalFace();
    noRightEye.rightEye.clear();
    FaceLandmarks eyesTogether = frontalFace();
    eyesTogether.leftEye = eyeOutline({84, 90}, 20, 6);  // centres 4 pixels apart
    struct Case {
        const char* what;
        const FaceLandmarks* landmarks;
    };
    const Case cases[] = {
        {"no landmarks", nullptr},
        {"an eye of 3 points", &threePoints},
        {"an eye not found", &noRightEye},
        {"eye centres closer than 5 pixels", &eyesTogether},
    };
    for (const Case& c : cases) {
        const WatchMeasure m = WatchMeasure::measure(observation(), c.landmarks, picture.view());
        EXPECT_EQ(m.box, QRectF(0.3, 0.3, 0.4, 0.5)) << c.what;
        EXPECT_EQ(m.yaw, 10) << c.what;
        EXPECT_EQ(m.pitch, -5) << c.what;
        // One reading that slips past the gate is enough to fail the row.
        EXPECT_FALSE(m.turn || m.openness || m.eyes || m.detail || m.patches || m.irises || m.pupil) << c.what;
        EXPECT_EQ(m.eyePixels, 0) << c.what;
        EXPECT_FALSE(m.bodyOnly) << c.what;
        EXPECT_TRUE(m.bothEyes) << c.what;
    }
}

TEST(WatchMeasure, EyeWidthsDecideWhatIsMeasured)
{
    const LumaFixture picture = texture();
    struct Case {
        const char* what;
        double leftWidth, rightWidth;
        std::optional<double> openness;
        bool eyes, detail, patches, irises, pupil;
        double eyePixels;
    };
    // The left eye is 6 high, the right one 8.
    const Case cases[] = {
        {"7 and 20: only the wider eye is kept", 7, 20, 8.0 / 20, false, false, false, false, true, 20},
        {"both 13: pupils and bands, no texture or template", 13, 13, (6.0 / 13 + 8.0 / 13) / 2, true, false, false,
         true, true, 13},
        {"both 12: no pupil", 12, 12, (6.0 / 12 + 8.0 / 12) / 2, true, false, false, true, false, 12},
        {"both 9: no band", 9, 9, (6.0 / 9 + 8.0 / 9) / 2, true, false, false, false, false, 9},
        {"both 14: everything", 14, 14, (6.0 / 14 + 8.0 / 14) / 2, true, true, true, true, true, 14},
        {"14 and 13: no texture or template for the pair", 14, 13, (6.0 / 14 + 8.0 / 13) / 2, true, false, false, true,
         true, 14},
        {"both 7: nothing of the eyes", 7, 7, std::nullopt, false, false, false, false, false, 7},
    };
    for (const Case& c : cases) {
        FaceLandmarks face = frontalFace();
        face.leftEye = eyeOutline({120, 90}, c.leftWidth, 6);
        face.rightEye = eyeOutline({80, 90}, c.rightWidth, 8);
        // The pupils sit at the eye centres in each row, so only the width decides whether a pupil
        // is read.
        face.leftPupil = {{120, 90}};
        face.rightPupil = {{80, 90}};
        const WatchMeasure m = WatchMeasure::measure(observation(), &face, picture.view());
        if (c.openness) {
            // Stops the test here on an empty value, which the next line would dereference.
            ASSERT_TRUE(m.openness) << c.what;
            EXPECT_NEAR(*m.openness, *c.openness, 1e-12) << c.what;
        } else {
            EXPECT_FALSE(m.openness) << c.what;
        }
        EXPECT_EQ(bool(m.eyes), c.eyes) << c.what;
        EXPECT_EQ(bool(m.detail), c.detail) << c.what;
        EXPECT_EQ(bool(m.patches), c.patches) << c.what;
        EXPECT_EQ(bool(m.irises), c.irises) << c.what;
        EXPECT_EQ(bool(m.pupil), c.pupil) << c.what;
        EXPECT_EQ(m.eyePixels, c.eyePixels) << c.what;
        EXPECT_TRUE(m.turn) << c.what << ": the nose is read whatever the eyes' size";
    }
}

TEST(WatchMeasure, EyesComeOutInTheOrderOfTheirX)
{
    const LumaFixture picture = texture();
    // Listed as landmarks give them for a mirrored view: the left eye at the smaller x.
    FaceLandmarks face = frontalFace();
    // Eyes and pupils are swapped together, as each pupil is measured against its own eye.
    std::swap(face.leftEye, face.rightEye);
    std::swap(face.leftPupil, face.rightPupil);
    const WatchMeasure swapped = WatchMeasure::measure(observation(), &face, picture.view());
    const FaceLandmarks usual = frontalFace();
    const WatchMeasure m = WatchMeasure::measure(observation(), &usual, picture.view());
    // Two empty optionals compare equal, so without this check the comparisons below could pass
    // with nothing measured.
    ASSERT_TRUE(m.eyes && m.detail && m.patches && m.irises);
    EXPECT_EQ(swapped.eyes, m.eyes);
    EXPECT_EQ(swapped.detail, m.detail);
    EXPECT_EQ(swapped.patches, m.patches);
    EXPECT_EQ(swapped.irises, m.irises);
    EXPECT_EQ(swapped.turn, m.turn);
    EXPECT_EQ(swapped.pupil, m.pupil);
}

TEST(WatchMeasure, EyesAreMeasuredAlongTheirAxis)
{
    // A head tilted 45 degrees: each eye 20 long along the axis through both.
    const double c = std::sqrt(0.5);
    // Turns an outline by 45 degrees about its centre; the sine and cosine are both sqrt(0.5), so
    // `c` serves for each. A corner at (10, 0) lands at about (7.07, 7.07).
    const auto tilted = [c](QPointF centre, double width, double height) {
        std::vector<QPointF> points;
        for (const QPointF& p : eyeOutline({0, 0}, width, height))
            points.push_back(centre + QPointF(p.x() * c - p.y() * c, p.x() * c + p.y() * c));
        return points;
    };
    FaceLandmarks face;
    // The centres differ by 30 in x and in y, which puts the axis at exactly 45 degrees and the
    // middle at (105, 95).
    face.leftEye = tilted({120, 110}, 20, 6);
    face.rightEye = tilted({90, 80}, 20, 8);
    face.noseCrest = {{105, 95}, {110, 80}};  // the lower one along the tilted `up`
    const LumaFixture picture = texture();
    const WatchMeasure m = WatchMeasure::measure(observation(), &face, picture.view());
    EXPECT_NEAR(m.eyePixels, 20, 1e-9);
    ASSERT_TRUE(m.eyes);
    EXPECT_NEAR((*m.eyes)[0], 0.4, 1e-9);
    EXPECT_NEAR((*m.eyes)[1], 0.3, 1e-9);
    // (110, 80) lies 10 / sqrt(2) from the middle (105, 95) back along the
    // axis; the eyes are 30 * sqrt(2) apart.
    ASSERT_TRUE(m.turn);
    // 30 / c equals 30 * sqrt(2), so this is atan(-7.07 / 25.46), about -15.5 degrees.
    EXPECT_NEAR(*m.turn, std::atan(-10 * c / (0.6 * 30 / c)) * kDegreesPerRadian, 1e-9);
}

TEST(WatchMeasure, TheNosePointAndTheTurn)
{
    const double eyeDist = 40;
    // `beside` is how far the nose point lies from the middle of the eyes, x 100 here, positive
    // toward larger x. For -6 the result is atan(-6 / 24), about -14 degrees.
    const auto turnFor = [eyeDist](double beside) { return std::atan(beside / (0.6 * eyeDist)) * kDegreesPerRadian; };
    struct Case {
        const char* what;
        std::vector<QPointF> crest;
        std::vector<QPointF> nose;
        std::optional<double> turn;
    };
    // The rows carry decoys: the nose at x 130 would give +30 if it beat the crest, and the second
    // of the equally low points +6 instead of -3. Without a crest the nose points are averaged,
    // (96 + 110) / 2 = 103, hence +3.
    const Case cases[] = {
        {"the lowest crest point", {{100, 95}, {94, 70}, {103, 80}}, {{130, 72}}, turnFor(-6)},
        {"the first of equally low crest points", {{97, 70}, {106, 70}}, {}, turnFor(-3)},
        {"no crest: the middle of the nose", {}, {{96, 72}, {110, 72}}, turnFor(3)},
        {"neither crest nor nose", {}, {}, std::nullopt},
    };
    const LumaFixture picture = texture();
    for (const Case& c : cases) {
        FaceLandmarks face = frontalFace();
        face.noseCrest = c.crest;
        face.nose = c.nose;
        const WatchMeasure m = WatchMeasure::measure(observation(), &face, picture.view());
        ASSERT_EQ(bool(m.turn), bool(c.turn)) << c.what;
        if (c.turn) {
            EXPECT_NEAR(*m.turn, *c.turn, 1e-9) << c.what;
        }
        // A missing nose costs the turn only; the eyes are still measured.
        EXPECT_TRUE(m.eyes) << c.what;
    }
}

TEST(WatchMeasure, APatchOutsideThePictureLeavesOutThePatchesOnly)
{
    // The right-hand eye at x 12: its template window starts 14 pixels to its
    // left, past the picture's edge; its band window does not.
    FaceLandmarks face;
    face.leftEye = eyeOutline({52, 90}, 20, 6);
    face.rightEye = eyeOutline({12, 90}, 20, 8);
    const LumaFixture picture = texture();
    const WatchMeasure m = WatchMeasure::measure(observation(), &face, picture.view());
    // The templates come as a pair: the eye at x 52 has room for its window, yet the other one,
    // starting at 12 - 14 = -2, leaves both out.
    EXPECT_FALSE(m.patches);
    EXPECT_TRUE(m.irises);
    EXPECT_TRUE(m.detail);
    EXPECT_TRUE(m.eyes);
}

TEST(WatchMeasure, WithoutLumaOnlyTheGeometryIsMeasured)
{
    const FaceLandmarks face = frontalFace();
    // An empty view skips what is read from pixels; the landmarks alone give the rest.
    const WatchMeasure m = WatchMeasure::measure(observation(), &face, LumaView{});
    EXPECT_TRUE(m.eyes);
    EXPECT_TRUE(m.turn);
    EXPECT_TRUE(m.pupil);
    EXPECT_EQ(m.eyePixels, 20);
    EXPECT_FALSE(m.detail);
    EXPECT_FALSE(m.patches);
    EXPECT_FALSE(m.irises);
}

TEST(WatchMeasure, MeanOfNoPointsIsTheOrigin)
{
    // No points means a count of zero, which must not end up as a divisor.
    EXPECT_EQ(WatchMeasure::mean({}), QPointF(0, 0));
    const std::vector<QPointF> points = {{1, 2}, {3, 6}};
    EXPECT_EQ(WatchMeasure::mean(points), QPointF(2, 4));
}

TEST(WatchMeasure, GoodViewAtItsEdges)
{
    struct Case {
        const char* what;
        QRectF box;
        std::optional<double> yaw;
        std::optional<double> pitch;
        bool bodyOnly;
        bool strict, loose;
    };
    // Well away from the frame's edges and wide enough, so rows that use it can only fail by angle
    // or by bodyOnly.
    const QRectF inside(0.3, 0.3, 0.2, 0.3);
    // The loose form widens only the yaw limit, from somewhere between 35 and 40 to 50 inclusive;
    // pitch, width and margin stay the same. The margin is exclusive: an edge at 0.005 is refused
    // and one at 0.006 passes. On the far side the box's width counts too: 0.7951 + 0.2 = 0.9951
    // is refused.
    const Case cases[] = {
        {"frontal and framed", inside, 0, 0, false, true, true},
        {"yaw 35", inside, 35, 0, false, true, true},
        {"yaw -40", inside, -40, 0, false, false, true},
        {"yaw 50", inside, 50, 0, false, false, true},
        {"yaw 50.5", inside, 50.5, 0, false, false, false},
        {"pitch 30", inside, 0, -30, false, true, true},
        {"pitch 30.5", inside, 0, 30.5, false, false, false},
        {"no yaw", inside, std::nullopt, 0, false, false, false},
        {"no pitch", inside, 0, std::nullopt, false, false, false},
        {"a head from body pose", inside, 0, 0, true, false, false},
        {"0.02 wide", QRectF(0.3, 0.3, 0.02, 0.03), 0, 0, false, true, true},
        {"0.019 wide", QRectF(0.3, 0.3, 0.019, 0.03), 0, 0, false, false, false},
        {"left edge at 0.004", QRectF(0.004, 0.3, 0.2, 0.3), 0, 0, false, false, false},
        {"left edge at 0.005", QRectF(0.005, 0.3, 0.2, 0.3), 0, 0, false, false, false},
        {"left edge at 0.006", QRectF(0.006, 0.3, 0.2, 0.3), 0, 0, false, true, true},
        {"right edge at 0.9951", QRectF(0.7951, 0.3, 0.2, 0.3), 0, 0, false, false, false},
        {"right edge at 0.9949", QRectF(0.7949, 0.3, 0.2, 0.3), 0, 0, false, true, true},
        {"bottom edge at 0.004", QRectF(0.3, 0.004, 0.2, 0.3), 0, 0, false, false, false},
        {"top edge at 0.9951", QRectF(0.3, 0.6951, 0.2, 0.3), 0, 0, false, false, false},
        {"top edge at 0.9949", QRectF(0.3, 0.6949, 0.2, 0.3), 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        // goodView is asked on a measure filled in by hand, so landmarks and pixels play no part
        // here.
        WatchMeasure m;
        m.box = c.box;
        m.yaw = c.yaw;
        m.pitch = c.pitch;
        m.bodyOnly = c.bodyOnly;
        EXPECT_EQ(m.goodView(false), c.strict) << c.what;
        EXPECT_EQ(m.goodView(true), c.loose) << c.what;
    }
}

}  // namespace
