/*
 * Cuts faces out of photos and draws them, at a chosen width, into grey camera-sized frames.
 * Squares kept by inPhotos are the input of pasted, which scales, places and adds noise. Shift and
 * noise both come from the caller's generator, so one seed replays one sequence of frames.
 */
#include "platform/linux/vision/detectors/PastedFaces.h"

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/SceneFound.h"
#include "watcher/scene/SceneSearch.h"

namespace PastedFaces {

std::vector<Face> inPhotos(BlazeFaceDetector& finder, const std::vector<std::string>& photos, double minWidth) {
    std::vector<Face> faces;
    std::vector<QRectF> regions = {SceneSearch::wholeFrame};
    regions.insert(regions.end(), SceneSearch::tiles.begin(), SceneSearch::tiles.end());
    for (const auto& path : photos) {
        const cv::Mat photo = Photos::load(path);
        const FramePtr frame = FrameImages::fromBgr(photo);
        if (!frame) continue;
        SceneFound merged;
        for (const auto& search : finder.faces(*frame, regions)) merged.merge(search);
        for (const auto& found : merged.faces) {
            const QRectF box = VideoGeometry::toImagePixels(found.observation.box, frame->width(), frame->height());
            if (box.width() < minWidth) continue;
            const int side = int(2 * box.width());
            const cv::Rect part(int(box.center().x()) - side / 2, int(box.center().y()) - side / 2, side, side);
            // The overlap equals the square just when no side sticks out of the photo; cutting a
            // square that did would throw.
            if ((part & cv::Rect(0, 0, photo.cols, photo.rows)) != part) continue;
            faces.push_back({path.substr(path.rfind('/') + 1), photo(part).clone(), box.width(),
                             found.observation.yaw.value_or(0)});
        }
    }
    return faces;
}

FramePtr pasted(const Face& face, double width, QPointF centre, std::mt19937& random) {
    std::uniform_real_distribution<double> shift(-0.5, 0.5);
    cv::Mat picture(frameSize, CV_8UC3, cv::Scalar::all(128));
    const double scale = width / face.width;
    const cv::Size size(int(face.square.cols * scale), int(face.square.rows * scale));
    const double left = centre.x() * frameSize.width - size.width / 2.0 + shift(random);
    // Video y grows upward and rows grow downward: centre y 0.6 lands on row 0.4 * 720 = 288.
    const double top = (1 - centre.y()) * frameSize.height - size.height / 2.0 + shift(random);
    const cv::Matx23d place(scale, 0, left, 0, scale, top);
    cv::warpAffine(face.square, picture, place, frameSize, cv::INTER_AREA, cv::BORDER_TRANSPARENT);
    cv::Mat noise(frameSize, CV_16SC3);
    // randn draws from OpenCV's own generator, so that one is seeded from `random` here.
    cv::theRNG().state = random();
    cv::randn(noise, 0, 2);
    // The noise has negative values, so the sum is made in signed 16 bits; converting back clamps
    // it to 0...255.
    picture.convertTo(picture, CV_16SC3);
    picture += noise;
    picture.convertTo(picture, CV_8UC3);
    return FrameImages::fromBgr(picture);
}

}  // namespace PastedFaces
