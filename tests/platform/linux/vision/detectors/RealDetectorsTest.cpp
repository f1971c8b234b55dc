/*
 * Runs the real face, landmark, iris, body, hand and print detectors on photos and compares their
 * answers with what the photos show. A test typically turns a photo into a frame, finds the faces
 * and hands them to the next detector. DetectorModels::get() supplies shared detectors, while some
 * tests build their own to control the model file or start fresh. Boxes are shares of the frame
 * with y growing upward, landmarks are pixels from the bottom left, and mesh and iris points are
 * pixels from the top left, so many checks convert first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/EyeIris.h"
#include "platform/linux/vision/FaceMeshEyes.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace {

// The whole frame comes first, so allFaces keeps its box when a tile finds the same face again.
// Neighbouring tiles overlap, as the two upper ones do from x 0.45 to 0.55, so a face cut by one
// tile's edge can lie whole in the next.
const std::vector<QRectF> kSearches = {
    {0, 0, 1, 1},          {0, 0.35, 0.55, 0.65}, {0.45, 0.35, 0.55, 0.65},
    {0.22, 0.30, 0.56, 0.65}, {0, 0, 0.55, 0.60},   {0.45, 0, 0.55, 0.60},
};

// Every face of the whole frame and the large tiles, one box per face.
std::vector<FaceObservation> allFaces(const VideoFrame& frame) {
    std::vector<FaceObservation> merged;
    for (const auto& search : DetectorModels::get().faces.faces(frame, kSearches))
        for (const auto& face : search) {
            // The centre test catches what the overlap misses: a box half as wide and half as high
            // inside a kept one has an overlap of exactly 0.25, which is not above the limit, yet
            // its centre lies in the kept box.
            bool known = false;
            for (const auto& m : merged)
                if (VideoGeometry::intersectionOverUnion(m.box, face.box) > 0.25 || m.box.contains(face.box.center()))
                    known = true;
            if (!known) merged.push_back(face);
        }
    return merged;
}

FramePtr frameOf(const std::string& path) {
    const cv::Mat picture = Photos::load(path);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // test goes on after a missing photo, so callers check the frame themselves.
    EXPECT_FALSE(picture.empty()) << path << " is missing (tools/setup/models.sh and the test packages provide it)";
    return FrameImages::fromBgr(picture);
}

bool inside(const std::vector<QPointF>& contour, const QPointF& p) {
    std::vector<cv::Point2f> c;
    for (const auto& q : contour) c.emplace_back(float(q.x()), float(q.y()));
    // The test gives a negative value outside and 0 on the edge, so a pupil on the lid line counts
    // as inside.
    return cv::pointPolygonTest(c, cv::Point2f(float(p.x()), float(p.y())), false) >= 0;
}

}  // namespace

TEST(RealDetectors, ModelsAreAvailable) {
    EXPECT_TRUE(DetectorModels::get().faces.available());
    EXPECT_TRUE(DetectorModels::get().landmarks->available());
    EXPECT_TRUE(DetectorModels::get().bodies.available());
    EXPECT_TRUE(DetectorModels::get().printer.available());
    EXPECT_TRUE(DetectorModels::get().hands.available());
    EXPECT_TRUE(FaceMeshEyes(DetectorModels::tested()).available());
    EXPECT_TRUE(EyeIris(DetectorModels::tested()).available());
}

struct PhotoCase {
    std::string path;
    size_t faces;
};

class Photo : public testing::TestWithParam<PhotoCase> {};

TEST_P(Photo, FindsEveryFaceWithEyesAndPupils) {
    const FramePtr frame = frameOf(GetParam().path);
    ASSERT_TRUE(frame);
    const auto faces = allFaces(*frame);
    // The count fails when a face is missed and also when allFaces keeps one face twice.
    EXPECT_EQ(faces.size(), GetParam().faces);
    const auto marks = DetectorModels::get().landmarks->landmarks(*frame, faces);
    ASSERT_EQ(marks.size(), faces.size());
    for (const auto& m : marks) {
        // These sizes are asserted because the checks below index into the lists.
        ASSERT_GE(m.leftEye.size(), 4u);
        ASSERT_GE(m.rightEye.size(), 4u);
        ASSERT_EQ(m.leftPupil.size(), 1u);
        ASSERT_EQ(m.rightPupil.size(), 1u);
        EXPECT_TRUE(inside(m.leftEye, m.leftPupil[0]));
        EXPECT_TRUE(inside(m.rightEye, m.rightPupil[0]));
        EXPECT_FALSE(m.noseCrest.empty());
        // The person's left eye shows on the right of an un-mirrored picture, and
        // landmark points lie in the face's box (picture pixels, origin bottom left).
        EXPECT_GT(m.leftEye[0].x(), m.rightEye[0].x());
        const QRectF box = m.box;
        // The corner is in pixels and the box in shares of the frame, so the corner is converted
        // first. The margin of 0.02 is a share of the frame, not of the face.
        const QPointF eye = VideoGeometry::pictureToVideo(m.leftEye[0], frame->width(), frame->height());
        EXPECT_TRUE(box.adjusted(-0.02, -0.02, 0.02, 0.02).contains(eye));
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, Photo,
                         testing::Values(PhotoCase{Photos::astronaut(), 1}, PhotoCase{Photos::messi(), 1},
                                         PhotoCase{Photos::faceApiSample(1), 3},
                                         PhotoCase{Photos::faceApiSample(2), 3},
                                         PhotoCase{Photos::faceApiSample(3), 3},
                                         PhotoCase{Photos::faceApiSample(4), 4},
                                         PhotoCase{Photos::faceApiSample(5), 5},
                                         PhotoCase{Photos::faceApiSample(6), 4}));

namespace {

// Where the iris lies between the eye's corners: 0 in the middle, +-0.5 at a
// corner, positive toward the picture's right.
double irisShare(const cv::Point2f& iris, const cv::Point2f& left, const cv::Point2f& right) {
    // Projecting onto the line between the corners makes the share independent of the eye's tilt
    // and of how far the iris sits above or below that line. With corners (100, 50) and (140, 50)
    // and the iris at (124, 53), the result is 4 * 40 / 1600 = 0.1. The corners must differ, or
    // the division is by zero.
    const cv::Point2f axis = right - left;
    return (iris - (left + right) * 0.5f).dot(axis) / axis.dot(axis);
}

}  // namespace

TEST(RealDetectors, IrisesAreFoundWhereTheyAreNotWhereTheSquareIs) {
    // The astronaut looks into the camera: each iris sits near the middle of
    // its eye, in the photo and mirrored. Moving the square the model reads
    // by a fifth of the eye's width either way, or reading the eye on corners
    // a tenth closer, leaves the iris where it is in the picture.
    EyeIris iris(DetectorModels::tested());
    FaceMeshEyes mesh(DetectorModels::tested());
    ASSERT_TRUE(iris.available() && mesh.available());
    const cv::Mat photo = Photos::load(Photos::astronaut());
    ASSERT_FALSE(photo.empty());
    for (const bool mirrored : {false, true}) {
        cv::Mat picture = photo;
        // Assigning a Mat shares its pixels, so the flip turns `photo` as well; the mirrored pass
        // has to stay the last one.
        if (mirrored) cv::flip(photo, picture, 1);
        const FramePtr frame = FrameImages::fromBgr(picture);
        const auto faces = allFaces(*frame);
        ASSERT_EQ(faces.size(), 1u);
        const QRectF px = VideoGeometry::toImagePixels(faces[0].box, frame->width(), frame->height());
        // The mesh reads image pixels from the top left, so the box is converted from video
        // coordinates first.
        const cv::Rect2f box(float(px.x()), float(px.y()), float(px.width()), float(px.height()));
        const auto eyes = mesh.eyes(*frame, box, 0, FaceMeshEyes::Corners::asTheMesh);
        ASSERT_EQ(eyes.size(), 12u);
        for (const bool personsLeft : {false, true}) {
            // The twelve points are two runs of six, the person's right eye first; points 0 and 3
            // of a run are the eye's corners.
            const cv::Point2f* eye = eyes.data() + (personsLeft ? 6 : 0);
            // Ordering the corners by x makes a positive share mean the picture's right for both
            // eyes, mirrored or not.
            const cv::Point2f left = eye[0].x < eye[3].x ? eye[0] : eye[3];
            const cv::Point2f right = eye[0].x < eye[3].x ? eye[3] : eye[0];
            const std::string which = std::string(personsLeft ? "left" : "right") + " eye" + (mirrored ? ", mirrored" : "");
            const auto found = iris.centre(*frame, left, right, personsLeft);
            ASSERT_TRUE(found) << which;
            // A tenth of the eye's width: on an eye 40 pixels wide, the iris may sit up to 4
            // pixels from the middle.
            EXPECT_LT(std::abs(irisShare(*found, left, right)), 0.1) << which;
            const cv::Point2f width = right - left;
            const cv::Point2f middle = (left + right) * 0.5f;
            // For corners at x 100 and 140 these are 108 and 148, then 92 and 132, then 102 and
            // 138.
            const std::pair<cv::Point2f, cv::Point2f> moved[] = {
                {left + width * 0.2f, right + width * 0.2f},
                {left - width * 0.2f, right - width * 0.2f},
                {middle - width * 0.45f, middle + width * 0.45f},
            };
            for (const auto& [movedLeft, movedRight] : moved) {
                const auto again = iris.centre(*frame, movedLeft, movedRight, personsLeft);
                ASSERT_TRUE(again) << which;
                // Both shares are taken on the unmoved corners. Measured on the moved ones, a
                // shift of 0.2 would change the share by 0.2 even with the iris found in the same
                // place.
                EXPECT_LT(std::abs(irisShare(*again, left, right) - irisShare(*found, left, right)), 0.05)
                    << which << ", corners at " << movedLeft << " and " << movedRight;
            }
        }
    }
}

TEST(RealDetectors, AFaceWhoseLookIsNotJudgedKeepsTheDarkCentresForPupils) {
    // The user's own face: no mesh or iris model runs for its pupils.
    const FramePtr frame = frameOf(Photos::astronaut());
    ASSERT_TRUE(frame);
    auto faces = allFaces(*frame);
    ASSERT_EQ(faces.size(), 1u);
    // Has to be set before the landmarks are asked for, since the flag travels with the face into
    // that call.
    faces[0].lookJudged = false;
    const auto marks = DetectorModels::get().landmarks->landmarks(*frame, faces);
    ASSERT_EQ(marks.size(), 1u);
    const cv::Mat grey = FrameImages::lumaView(*frame);
    // The expected pupil is worked out again from the eye contour the detector returned, so this
    // compares the choice of method and not the quality of the fit. Pointers are paired to avoid
    // copying the lists.
    for (const auto& [eye, pupil] : {std::pair(&marks[0].leftEye, &marks[0].leftPupil),
                                     std::pair(&marks[0].rightEye, &marks[0].rightPupil)}) {
        std::vector<cv::Point2f> contour;
        // Landmarks count y from the bottom and the grey picture from the top: in a frame 512
        // high, y 400 is row 112. The check on y below turns it back.
        for (const auto& p : *eye) contour.emplace_back(float(p.x()), float(frame->height() - p.y()));
        const cv::Point2f dark = DlibLandmarkDetector::pupil(grey, contour);
        ASSERT_EQ(pupil->size(), 1u);
        EXPECT_NEAR((*pupil)[0].x(), dark.x, 1e-3);
        EXPECT_NEAR((*pupil)[0].y(), frame->height() - dark.y, 1e-3);
    }
}

TEST(RealDetectors, TurnedFaceHasTheNoseSideYaw) {
    // In sample 6 the woman on the left turns her nose toward the picture's right,
    // the one on the right toward its left, both away from the line of sight to
    // them; the astronaut looks into the camera.
    struct Case { std::string path; double x; double low; double high; };
    // `x` is the left edge of the face's box as a share of the width, not its centre, and picks
    // the face within 0.05. `low` and `high` bound the yaw in degrees, positive when the nose
    // points to the picture's right.
    for (const auto& c : {Case{Photos::faceApiSample(6), 0.12, 8, 60}, Case{Photos::faceApiSample(6), 0.77, -60, -8},
                          Case{Photos::astronaut(), 0.34, -10, 10}}) {
        const FramePtr frame = frameOf(c.path);
        ASSERT_TRUE(frame);
        // The first region's list is copied out of the temporary result, so `face` can point into
        // it for the rest of the pass.
        const auto faces = DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
        const FaceObservation* face = nullptr;
        for (const auto& f : faces)
            if (std::abs(f.box.x() - c.x) < 0.05) face = &f;
        ASSERT_TRUE(face) << c.path << " x " << c.x;
        // Both angles are optional, so they are checked before being read.
        ASSERT_TRUE(face->yaw && face->pitch);
        EXPECT_GE(*face->yaw, c.low) << c.path;
        EXPECT_LE(*face->yaw, c.high) << c.path;
        EXPECT_LT(std::abs(*face->pitch), 30) << c.path;
        // The nose-offset turn from the landmarks agrees on the side.
        const auto marks = DetectorModels::get().landmarks->landmarks(*frame, {*face});
        ASSERT_EQ(marks.size(), 1u);
        // Dividing by 12 gives the mean x of both eyes, which holds for six points an eye.
        double eyes = 0;
        for (const auto& p : marks[0].leftEye) eyes += p.x() / 12;
        for (const auto& p : marks[0].rightEye) eyes += p.x() / 12;
        // On a nearly frontal face the offset is small and its sign says little, so the side is
        // compared beyond 8 degrees. The product is positive when both agree: nose at 210, eyes at
        // 200 and yaw 20 give 10 * 20 = 200.
        if (std::abs(*face->yaw) > 8) {
            EXPECT_GT((marks[0].noseCrest.back().x() - eyes) * *face->yaw, 0) << c.path;
        }
    }
}

TEST(RealDetectors, AFaceTiltedFarHasItsEyesFoundAsWhenUpright) {
    // The astronaut's photo, twice its size, turned about her face in a grey
    // frame. Her eye corners, turned back, must land where the upright face
    // has them in the 68-point fit, both in the fit (the analysis) and in the
    // face mesh's eyes (the per-frame check). Fitted as it stands, a face
    // tilted 40 degrees or more loses its eyes by more than an eye's width.
    auto& models = DetectorModels::get();
    cv::Mat photo;
    cv::resize(Photos::load(Photos::astronaut()), photo, {}, 2, 2, cv::INTER_CUBIC);
    const cv::Point2f face(450, 300);
    // Gives the four eye corners in the coordinates of the doubled photo, whatever the tilt, so
    // results for different angles can be compared directly. An empty list means no face or no
    // landmarks, which the size checks of the callers turn into a failure.
    auto cornersAt = [&](double angle, bool perFrame) -> std::vector<cv::Point2f> {
        cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(128, 128, 128));
        // The rotation leaves the point `face` where it is; adding 640 - 450 = 190 and 360 - 300 =
        // 60 then moves it to the middle of the frame, so a tilted head does not run out of the
        // picture.
        cv::Matx23d turn = cv::getRotationMatrix2D(face, angle, 1.0);
        turn(0, 2) += 640 - face.x;
        turn(1, 2) += 360 - face.y;
        // The transparent border leaves the grey wherever the turned photo does not reach.
        cv::warpAffine(photo, frame, turn, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        const FramePtr f = FrameImages::fromBgr(frame);
        const auto found = models.faces.faces(*f, {QRectF(0, 0, 1, 1)})[0];
        if (found.empty()) return {};
        const auto marks = perFrame ? models.landmarks->eyeLandmarks(*f, {found.front()})
                                    : models.landmarks->landmarks(*f, {found.front()});
        if (marks.empty()) return {};
        std::vector<cv::Point2f> corners;
        // Right eye first, then left, two corners each. This order lets entries 0 and 1 give one
        // eye's width below. Rows are counted from the top again, because `turn` works in image
        // pixels.
        for (const auto* eye : {&marks[0].rightEye, &marks[0].leftEye})
            for (size_t i : {0u, 3u}) corners.emplace_back(float((*eye)[i].x()), float(720 - (*eye)[i].y()));
        // Undoing the turn and the shift together brings the corners back onto the upright photo.
        cv::Matx23d back;
        cv::invertAffineTransform(turn, back);
        cv::transform(corners, corners, back);
        return corners;
    };
    // The upright fit is the reference for both methods, so the per-frame pass at angle 0 still
    // compares the mesh's corners with the fitted ones.
    const std::vector<cv::Point2f> upright = cornersAt(0, false);
    ASSERT_EQ(upright.size(), 4u);
    const double eyeWidth = cv::norm(upright[1] - upright[0]);
    for (const bool perFrame : {false, true})
        for (double angle : {-50.0, -40.0, -30.0, 0.0, 20.0, 35.0, 45.0}) {
            const std::vector<cv::Point2f> tilted = cornersAt(angle, perFrame);
            const char* how = perFrame ? "per frame" : "fitted";
            ASSERT_EQ(tilted.size(), 4u) << how << ", tilted " << angle;
            // The limit scales with the face: for an eye 60 pixels wide a corner may be off by
            // less than 12 pixels.
            for (size_t i = 0; i < 4; ++i)
                EXPECT_LT(cv::norm(tilted[i] - upright[i]), 0.2 * eyeWidth)
                    << how << ", tilted " << angle << ", corner " << i;
        }
}

TEST(RealDetectors, RegionSearchesAnswerInWholeFrameCoordinates) {
    const FramePtr frame = frameOf(Photos::astronaut());
    ASSERT_TRUE(frame);
    const auto results = DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1), QRectF(0.2, 0.45, 0.5, 0.5)});
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].size(), 1u);
    ASSERT_EQ(results[1].size(), 1u);
    // An answer left in the region's own coordinates would miss here: a face in the middle of the
    // second region has to come back centred at (0.45, 0.70), not at (0.5, 0.5).
    EXPECT_GT(VideoGeometry::intersectionOverUnion(results[0][0].box, results[1][0].box), 0.6);
    // The face sits in the upper half of the picture: y grows upward.
    EXPECT_GT(results[0][0].box.center().y(), 0.5);
}

TEST(RealDetectors, PrintsOfOnePersonAreNearerThanOfOthers) {
    // The astronaut's face, the same face degraded (far print), and the other people.
    const FramePtr astronaut = frameOf(Photos::astronaut());
    const FramePtr group = frameOf(Photos::faceApiSample(6));
    ASSERT_TRUE(astronaut && group);
    auto& printer = DetectorModels::get().printer;
    // A square 1.1 times the box's longer side around the same centre: a box of 0.2 by 0.3 gives a
    // side of 0.33. Prints that are compared must be cut the same way.
    auto cropOf = [](const FaceObservation& f) {
        const double side = std::max(f.box.width(), f.box.height()) * 1.1;
        return QRectF(f.box.center().x() - side / 2, f.box.center().y() - side / 2, side, side);
    };
    const auto self = DetectorModels::get().faces.faces(*astronaut, {QRectF(0, 0, 1, 1)})[0];
    ASSERT_EQ(self.size(), 1u);
    const auto near = printer.print(*astronaut, cropOf(self[0]), false);
    const auto far = printer.print(*astronaut, cropOf(self[0]), true);
    // A mirror image is another photo of the same person.
    cv::Mat flipped;
    // The face is searched for again in the mirrored picture, so its crop comes from its own
    // detection and not from a reflected box.
    cv::flip(Photos::load(Photos::astronaut()), flipped, 1);
    const FramePtr mirrored = FrameImages::fromBgr(flipped);
    const auto mirroredFaces = DetectorModels::get().faces.faces(*mirrored, {QRectF(0, 0, 1, 1)})[0];
    ASSERT_EQ(mirroredFaces.size(), 1u);
    const auto mirror = printer.print(*mirrored, cropOf(mirroredFaces[0]), false);
    ASSERT_TRUE(near && far && mirror);
    EXPECT_EQ(near->revision, printer.revision());
    // Summed in double so rounding stays well under the tolerance of 1e-5.
    double squares = 0;
    for (float v : near->values) squares += double(v) * v;
    EXPECT_NEAR(squares, 1.0, 1e-5) << "prints have length 1";
    // Within the lowest limit recognition uses; other people beyond its starting limit.
    const float same = *FeaturePrint::distance(*near, *mirror);
    const float sameFar = *FeaturePrint::distance(*near, *far);
    EXPECT_LT(same, 0.85f);
    EXPECT_LT(sameFar, 0.85f);
    const auto others = DetectorModels::get().faces.faces(*group, {QRectF(0, 0, 1, 1)})[0];
    ASSERT_EQ(others.size(), 4u);
    for (const auto& other : others) {
        const auto print = printer.print(*group, cropOf(other), false);
        ASSERT_TRUE(print);
        const float d = *FeaturePrint::distance(*near, *print);
        // Two conditions: another person must be farther than the mirror image, and beyond a fixed
        // distance. With the limits above this leaves a gap from 0.85 to 0.95 between same and
        // other.
        EXPECT_GT(d, same);
        EXPECT_GT(d, 0.95f);
    }
}

TEST(RealDetectors, BodyPoseFindsTheHeadsAndUpperBodies) {
    const FramePtr frame = frameOf(Photos::faceApiSample(6));
    ASSERT_TRUE(frame);
    const auto bodies = DetectorModels::get().bodies.bodies(*frame);
    const auto faces = DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    int heads = 0;
    for (const auto& body : bodies) {
        const auto* nose = body.at(BodyPose::Joint::nose, 0.3f);
        // A body without a usable nose is passed over, so an extra weak pose does not fail the
        // test by itself.
        if (!nose) continue;
        // Counts pairs of nose and face, so a total of 4 also needs the widened boxes not to claim
        // one nose twice.
        for (const auto& f : faces)
            if (f.box.adjusted(-0.02, -0.02, 0.02, 0.02).contains(nose->p)) ++heads;
    }
    EXPECT_EQ(heads, 4);
    const auto upper = DetectorModels::get().bodies.upperBodies(*frame);
    EXPECT_EQ(upper.size(), 4u);
    for (const auto& box : upper) {
        // The head sits in the top part of its box.
        bool head = false;
        // y grows upward, so box.y() is the lower edge. For a box from 0.1 with height 0.6, the
        // face's centre must lie above 0.4.
        for (const auto& f : faces)
            if (box.contains(f.box.center()) && f.box.center().y() > box.y() + 0.5 * box.height()) head = true;
        EXPECT_TRUE(head);
    }
}

TEST(RealDetectors, MissingOrCorruptModelsLeaveDetectorsUnavailable) {
    const auto folder = std::filesystem::temp_directory_path() / "peeklid-corrupt-models";
    std::filesystem::create_directories(folder);
    const auto corrupt = folder / "corrupt.onnx";
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // detector opens the file. The other path is left without a file.
    std::ofstream(corrupt) << "not a model";
    const auto missing = folder / "missing.onnx";
    // A valid frame, so an empty answer below comes from the model and not from the picture.
    const FramePtr frame = VideoFrame::filled(64, 48, 90);
    const NeuralNet::Runtime runtime = DetectorModels::tested();
    for (const auto& model : {corrupt, missing}) {
        BlazeFaceDetector faces(model, model, runtime);
        EXPECT_FALSE(faces.available());
        const auto results = faces.faces(*frame, {QRectF(0, 0, 1, 1), QRectF(0, 0, 0.5, 0.5)});
        // Even without a model there is one list for each region asked for, so callers can index
        // the results without checking available() first.
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[0].empty() && results[1].empty());
        DlibLandmarkDetector marks(model);
        EXPECT_FALSE(marks.available());
        FaceMeshEyes mesh(model, runtime);
        EXPECT_FALSE(mesh.available());
        EXPECT_TRUE(mesh.eyes(*frame, cv::Rect2f(10, 10, 30, 30), 0).empty());
        EyeIris iris(model, runtime);
        EXPECT_FALSE(iris.available());
        EXPECT_FALSE(iris.centre(*frame, {20, 20}, {40, 20}, false));
        // A plausible face is passed in, because an empty list of faces would give no landmarks in
        // any case.
        EXPECT_TRUE(marks.landmarks(*frame, {FaceObservation{QRectF(0.2, 0.2, 0.5, 0.5), 0.0, 0.0, 1}}).empty());
        PoseNetBodyDetector bodies(model, model, runtime);
        EXPECT_FALSE(bodies.available());
        EXPECT_TRUE(bodies.bodies(*frame).empty());
        EXPECT_TRUE(bodies.upperBodies(*frame).empty());
        // The landmark detector handed over is the working one, so the printer's own model is what
        // makes it unavailable.
        FaceRecognitionPrinter printer(model, DetectorModels::get().landmarks, runtime);
        EXPECT_FALSE(printer.available());
        EXPECT_FALSE(printer.print(*frame, QRectF(0, 0, 1, 1), false));
        MediaPipeHandDetector hands(model, runtime);
        EXPECT_FALSE(hands.available());
        EXPECT_TRUE(hands.hands(*frame, QRectF(0, 0, 1, 1), 4).empty());
        EXPECT_TRUE(hands.hands(*frame, QRectF(0.2, 0.2, 0.5, 0.5), 4).empty());
    }
    std::filesystem::remove_all(folder);
}

TEST(RealDetectors, BlankAndTinyFramesFindNothing) {
    for (const auto& frame : {VideoFrame::filled(640, 480, 0), VideoFrame::filled(2, 2, 200)}) {
        // The second region is smaller than a pixel: on 640 x 480 it covers 0.64 by 0.48 pixels.
        // The regions below do the same for the other detectors, and none may fail on a cut that
        // is almost nothing.
        const auto results =
            DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1), QRectF(0.5, 0.5, 0.001, 0.001)});
        EXPECT_TRUE(results[0].empty() && results[1].empty());
        EXPECT_TRUE(DetectorModels::get().bodies.bodies(*frame).empty());
        EXPECT_FALSE(DetectorModels::get().printer.print(*frame, QRectF(0.5, 0.5, 0.01, 0.01), false));
        EXPECT_TRUE(DetectorModels::get().hands.hands(*frame, QRectF(0, 0, 1, 1), 4).empty());
        EXPECT_TRUE(DetectorModels::get().hands.hands(*frame, QRectF(0.5, 0.5, 0.001, 0.001), 4).empty());
    }
}

namespace {

// Where a hand's joints lie, whole-frame video coordinates.
QRectF jointBox(const HandPose& hand, const QRectF& region) {
    QRectF box;
    for (const auto& [joint, point] : hand.joints) {
        // Joints are given in the coordinates of the searched region, so the same region must be
        // passed here as to the search.
        const QPointF p = VideoGeometry::regionToFrame(point.p, region);
        // Each joint becomes a rectangle of 1e-9 and not of zero size, because Qt treats a
        // zero-sized rectangle as null and united() would drop it. The null box at the start marks
        // that no joint has been added yet.
        box = box.isNull() ? QRectF(p, QSizeF(1e-9, 1e-9)) : box.united(QRectF(p, QSizeF(1e-9, 1e-9)));
    }
    return box;
}

const HandPose* handIn(const std::vector<HandPose>& hands, const QRectF& area, const QRectF& region) {
    // The whole joint box must lie in the area, so one stray joint outside rules the hand out; a
    // hand without joints has a null box, which no area contains. The pointer returned leads into
    // `hands`, which must outlive it.
    for (const auto& hand : hands)
        if (area.contains(jointBox(hand, region))) return &hand;
    return nullptr;
}

// sample2: a hand raised to the mouth (fingers up) and a hand resting on a knee (fingers down).
const QRectF kMouthHand(0.07, 0.62, 0.18, 0.18);
// In video coordinates, with y from the bottom: this area spans 0.03 to 0.29 of the height, low in
// the picture.
const QRectF kKneeHand(0.38, 0.03, 0.17, 0.26);

}  // namespace

TEST(RealDetectors, HandsAreFoundAtTheWristsOfEveryone) {
    const FramePtr frame = frameOf(Photos::faceApiSample(2));
    ASSERT_TRUE(frame);
    const QRectF whole(0, 0, 1, 1);
    const auto poses = DetectorModels::get().bodies.bodies(*frame);
    const auto hands = DetectorModels::get().hands.hands(*frame, whole, 4, poses);
    const HandPose* mouth = handIn(hands, kMouthHand, whole);
    ASSERT_TRUE(mouth);
    EXPECT_GT(mouth->confidence, 0.9f);
    const HandPose* knee = handIn(hands, kKneeHand, whole);
    ASSERT_TRUE(knee);
    using J = HandPose::Joint;
    ASSERT_EQ(knee->joints.size(), 21u);
    for (J tip : {J::indexTip, J::middleTip, J::ringTip, J::littleTip}) {
        // The fingers hang down and y grows upward, so the tips must lie below the wrist by more
        // than 0.05 of the frame's height.
        EXPECT_LT(knee->joints.at(tip).p.y(), knee->joints.at(J::wrist).p.y() - 0.05);
        EXPECT_EQ(knee->joints.at(tip).confidence, knee->confidence);
    }
    // One hand when only one is wanted, one of those found before (where it was:
    // its joints are placed afresh on the square that follows it).
    const auto one = DetectorModels::get().hands.hands(*frame, whole, 1, poses);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(handIn(one, kMouthHand, whole) || handIn(one, kKneeHand, whole));
}

TEST(RealDetectors, HandSearchInARegionAnswersInItsCoordinates) {
    const FramePtr frame = frameOf(Photos::faceApiSample(2));
    ASSERT_TRUE(frame);
    // Lies inside kKneeHand and spans y 0.05 to 0.27, so a joint left in region coordinates would
    // fall outside the expected area.
    const QRectF region(0.40, 0.05, 0.13, 0.22);
    const auto hands = DetectorModels::get().hands.hands(*frame, region, 4);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_GT(hands[0].confidence, 0.9f);
    EXPECT_TRUE(kKneeHand.contains(jointBox(hands[0], region)));
    using J = HandPose::Joint;
    const QPointF wrist = hands[0].joints.at(J::wrist).p;
    // The wrist may lie a little above the region: 1.1 in its coordinates is 0.05 + 1.1 * 0.22 =
    // 0.292 of the frame. The limit of 0.4 for the fingertip below is 0.138.
    EXPECT_TRUE(QRectF(0, 0.5, 1, 0.6).contains(wrist)) << wrist.x() << "," << wrist.y();
    EXPECT_LT(hands[0].joints.at(J::middleTip).p.y(), 0.4);
}

TEST(RealDetectors, FacesAloneGiveNoHands) {
    for (const auto& path : {Photos::astronaut(), Photos::faceApiSample(6)}) {
        const FramePtr frame = frameOf(path);
        ASSERT_TRUE(frame);
        // Sample 6 shows two clasped hands at the bottom, below the faces: the only hands.
        const QRectF hands = path == Photos::faceApiSample(6) ? QRectF(0, 0, 1, 0.2) : QRectF();
        // For the astronaut the area is a null rectangle, which contains nothing, so a single hand
        // found there fails the test.
        for (const auto& hand : DetectorModels::get().hands.hands(*frame, QRectF(0, 0, 1, 1), 4))
            EXPECT_TRUE(hands.contains(jointBox(hand, QRectF(0, 0, 1, 1)))) << path;
        const auto faces = DetectorModels::get().faces.faces(*frame, {QRectF(0, 0, 1, 1)});
        ASSERT_FALSE(faces[0].empty());
        for (const auto& face : faces[0]) {
            // Adds 0.3 of the face's size on all four sides, giving 1.6 times its width and
            // height, so hair, neck and background are searched along with the face.
            const QRectF around = face.box.adjusted(-0.3 * face.box.width(), -0.3 * face.box.height(),
                                                    0.3 * face.box.width(), 0.3 * face.box.height());
            EXPECT_TRUE(DetectorModels::get().hands.hands(*frame, around, 4).empty()) << path;
        }
    }
}

TEST(RealDetectors, HandsAreFoundWithoutPosesByTheirPalms) {
    const FramePtr frame = frameOf(Photos::faceApiSample(2));
    ASSERT_TRUE(frame);
    // A detector of its own, since the shared one may still be following hands from earlier tests
    // and would not need the palm search.
    MediaPipeHandDetector detector(DetectorModels::tested());
    const QRectF whole(0, 0, 1, 1);
    // The palm search looks at one square a call: the raised hand turns up within
    // one round of them and is followed from then on.
    bool found = false;
    // Stops at the first call that finds the hand, with 24 calls as the limit. The pointer from
    // handIn is turned into a bool before the temporary list it leads into is gone.
    for (int call = 0; call < 24 && !found; ++call) found = handIn(detector.hands(*frame, whole, 4), kMouthHand, whole);
    ASSERT_TRUE(found);
    // The hand must be there on the very next call, which it could miss if the palm search had to
    // come round to its square again.
    EXPECT_TRUE(handIn(detector.hands(*frame, whole, 4, {}), kMouthHand, whole));
    // The same detector must also answer for another region while it follows the raised hand.
    EXPECT_EQ(detector.hands(*frame, kKneeHand, 4, {}).size(), 1u);
}
