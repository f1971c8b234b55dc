// The face finder through the watcher's search plan on frames composed from a
// fixture face pasted into a neutral 1280x720 picture, and on photos without people.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/SceneSearch.h"

namespace {

// The tests give face sizes in pixels of this frame: 32 pixels is 32 / 1280 = 0.025 of its width.
const cv::Size kFrame(1280, 720);

// The astronaut's face and what is around it, as a square twice the face's width,
// and the face's width in that square.
struct Portrait {
    cv::Mat square;
    double faceWidth = 0;
};

// Built once, on the first call, and shared by the tests. When the photo gives no frame, or not
// exactly one face, `square` stays empty and `faceWidth` 0, so a test has to assert on `square`
// before it calls pasted(), which divides by that width.
const Portrait& portrait() {
    static const Portrait p = [] {
        Portrait made;
        const cv::Mat photo = Photos::load(Photos::astronaut());
        const FramePtr frame = FrameImages::fromBgr(photo);
        if (!frame) return made;
        const auto faces = DetectorModels::get().faces.faces(*frame, {SceneSearch::wholeFrame})[0];
        if (faces.size() != 1) return made;
        const QRectF box = VideoGeometry::toImagePixels(faces[0].box, frame->width(), frame->height());
        const int side = int(2 * box.width());
        const cv::Rect part(int(box.center().x()) - side / 2, int(box.center().y()) - side / 2, side, side);
        // The intersection keeps the crop inside the photo, since OpenCV throws on a region that
        // reaches past the edge. The clone gives the square its own pixels instead of a view that
        // holds the whole photo in memory.
        made.square = photo(part & cv::Rect(0, 0, photo.cols, photo.rows)).clone();
        made.faceWidth = box.width();
        return made;
    }();
    return p;
}

// A grey 1280x720 frame with the portrait's face `width` pixels wide, its middle at
// `centre` (video coordinates). Also gives where the face lies.
FramePtr pasted(double width, QPointF centre, QRectF* face = nullptr) {
    const Portrait& p = portrait();
    cv::Mat picture(kFrame, CV_8UC3, cv::Scalar::all(128));
    // Scales by the face, not by the square: for a face 200 pixels wide in the portrait, a `width`
    // of 32 gives 0.16, and the pasted square comes out about 64 pixels across.
    const double scale = width / p.faceWidth;
    cv::Mat small;
    cv::resize(p.square, small, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Video coordinates count y upwards and image rows count down, hence 1 - y: a centre of (0.5,
    // 0.75) lands on column 640, row 180.
    const cv::Point at(int(centre.x() * kFrame.width) - small.cols / 2,
                       int((1 - centre.y()) * kFrame.height) - small.rows / 2);
    const cv::Rect into = cv::Rect(at, small.size()) & cv::Rect(cv::Point(0, 0), kFrame);
    // Copies just the part that lies in the frame. With `at.x` = -10, `into` starts at column 0
    // and the source at column 10, so a face at the edge is cut off there and not shifted.
    small(cv::Rect(into.tl() - at, into.size())).copyTo(picture(into));
    // Square in pixels, so not in video coordinates: 24 pixels are 24 / 1280 = 0.019 wide but 24 /
    // 720 = 0.033 high.
    if (face)
        *face = QRectF(centre.x() - width / 2 / kFrame.width, centre.y() - width / 2 / kFrame.height,
                       width / kFrame.width, width / kFrame.height);
    return FrameImages::fromBgr(picture);
}

// Takes a hit from any of the searches and asks only that the box covers the centre; the box's
// size is not compared.
bool foundAt(const std::vector<std::vector<FaceObservation>>& results, QPointF centre) {
    for (const auto& search : results)
        for (const auto& f : search)
            if (f.box.contains(centre)) return true;
    return false;
}

}  // namespace

TEST(SceneSweep, AFrontalFaceReadsTheSameTurnWhereverItSits) {
    ASSERT_FALSE(portrait().square.empty());
    auto& faces = DetectorModels::get().faces;
    // Each low starts at the top of the range and each high at the bottom, so the first reading
    // replaces both.
    double yawLow = 90, yawHigh = -90, pitchLow = 90, pitchHigh = -90;
    for (double y : {0.25, 0.5, 0.75})
        for (double x : {0.15, 0.5, 0.85}) {
            const FramePtr frame = pasted(120, {x, y});
            const auto found = faces.faces(*frame, {SceneSearch::wholeFrame})[0];
            ASSERT_EQ(found.size(), 1u) << x << ", " << y;
            // Both angles are optional and are dereferenced just below, so a face without them has
            // to end the test here.
            ASSERT_TRUE(found[0].yaw && found[0].pitch);
            yawLow = std::min(yawLow, *found[0].yaw), yawHigh = std::max(yawHigh, *found[0].yaw);
            pitchLow = std::min(pitchLow, *found[0].pitch), pitchHigh = std::max(pitchHigh, *found[0].pitch);
        }
    // A pasted portrait keeps its shape where a real lens would stretch an
    // off-centre face a little, which leaves a few degrees (about 26 degrees off
    // the axis at the sides).
    EXPECT_LT(yawHigh - yawLow, 10) << "yaw from " << yawLow << " to " << yawHigh;
    EXPECT_LT(pitchHigh - pitchLow, 8) << "pitch from " << pitchLow << " to " << pitchHigh;
    // She looks into the camera.
    EXPECT_LT(std::max(std::abs(yawLow), std::abs(yawHigh)), 12);
    // The larger magnitude of the two extremes bounds all nine readings, so one check per angle is
    // enough.
    EXPECT_LT(std::max(std::abs(pitchLow), std::abs(pitchHigh)), 15);
}

TEST(SceneSweep, AFaceOf32PixelsIsFoundWithinTheFarTilesRoundAnywhereInTheMiddleBand) {
    ASSERT_FALSE(portrait().square.empty());
    auto& faces = DetectorModels::get().faces;
    for (double y : {0.42, 0.55, 0.68})
        for (double x : {0.03, 0.2, 0.37, 0.5, 0.63, 0.8, 0.97}) {
            const QPointF centre(x, y);
            const FramePtr frame = pasted(32, centre);
            // Made anew for each position and then kept through its analyses: every position
            // starts the plan from its beginning, and each further call carries on from the one
            // before.
            SceneSearch search;
            std::vector<QRectF> regions;
            int analyses = 0;
            bool found = false;
            // Stops at the first hit; a face that six analyses in a row have missed counts as not
            // found.
            while (!found && analyses < 6) {
                search.planFaces({}, 10, regions);
                found = foundAt(faces.faces(*frame, regions), centre);
                ++analyses;
            }
            EXPECT_TRUE(found) << "at " << x << ", " << y;
        }
}

TEST(SceneSweep, AFollowedFaceOf24PixelsIsFoundByItsZoomedCrop) {
    ASSERT_FALSE(portrait().square.empty());
    auto& faces = DetectorModels::get().faces;
    for (const QPointF centre : {QPointF(0.1, 0.2), QPointF(0.5, 0.5), QPointF(0.9, 0.85)}) {
        QRectF box;
        const FramePtr frame = pasted(24, centre, &box);
        // The crop comes from the box where the face was pasted, not from an earlier detection, so
        // a failure here points at the zoomed search itself.
        const auto crop = SceneSearch::zoomCrop(box);
        ASSERT_TRUE(crop);
        EXPECT_TRUE(foundAt(faces.faces(*frame, {*crop}), centre)) << centre.x() << ", " << centre.y();
    }
}

TEST(SceneSweep, PhotosWithoutPeopleShowNoFaceInAnySearch) {
    // The whole frame, the tiles and the far tiles go to the finder in one call, which gives a
    // list of faces per region; one face in any of them fails the photo.
    std::vector<QRectF> round = {SceneSearch::wholeFrame};
    round.insert(round.end(), SceneSearch::tiles.begin(), SceneSearch::tiles.end());
    round.insert(round.end(), SceneSearch::farTiles.begin(), SceneSearch::farTiles.end());
    for (const auto& path : Photos::withoutPeople()) {
        const cv::Mat photo = Photos::load(path);
        ASSERT_FALSE(photo.empty()) << path;
        const FramePtr frame = FrameImages::fromBgr(Photos::fitted(photo, cv::Size(640, 480)));
        for (const auto& search : DetectorModels::get().faces.faces(*frame, round))
            EXPECT_TRUE(search.empty()) << path;
    }
}
