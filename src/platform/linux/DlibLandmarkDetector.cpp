/*
 * Finds 68 facial points for a face with a dlib shape predictor and places each pupil from the
 * darkest pixels inside the eye's outline. landmarks() takes a grey view of the frame, turns each
 * face box into image pixels, gets the points from shape(), slices them into eyes and nose, and
 * hands both eye outlines to pupil(). All of that works in image pixels with y growing downwards;
 * points are flipped to y growing upwards only as they are stored. The model is loaded in the
 * constructor, and without it every result is empty.
 */
#include "platform/linux/DlibLandmarkDetector.h"

#include <algorithm>

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>

#include "platform/VideoGeometry.h"
#include "platform/linux/FrameImages.h"
#include "platform/linux/ModelFiles.h"

struct DlibLandmarkDetector::Model {
    dlib::shape_predictor predictor;
};

DlibLandmarkDetector::DlibLandmarkDetector() : DlibLandmarkDetector(ModelFiles::shapePredictor()) {}

DlibLandmarkDetector::DlibLandmarkDetector(const std::filesystem::path& model) {
    try {
        auto loaded = std::make_unique<Model>();
        dlib::deserialize(model.string()) >> loaded->predictor;
        // landmarks() addresses points by fixed index up to 67, so a model with another number of
        // points counts as no model.
        if (loaded->predictor.num_parts() == 68) model_ = std::move(loaded);
    } catch (...) {
        model_.reset();
    }
}

DlibLandmarkDetector::~DlibLandmarkDetector() = default;

bool DlibLandmarkDetector::available() const { return model_ != nullptr; }

std::vector<cv::Point2f> DlibLandmarkDetector::shape(const cv::Mat& grey, const cv::Rect2f& box) const {
    // The dlib wrapper below reads the matrix's own memory as single bytes, hence the check for
    // 8-bit grey.
    if (!model_ || grey.empty() || grey.type() != CV_8UC1 || box.width < 4 || box.height < 4) return {};
    try {
        dlib::cv_image<unsigned char> image(grey);
        // The edges are rounded, not the size: x 10.4 with width 20.3 runs from 10 to 31.
        const dlib::rectangle r(long(std::lround(box.x)), long(std::lround(box.y)),
                                long(std::lround(box.x + box.width)), long(std::lround(box.y + box.height)));
        const dlib::full_object_detection d = model_->predictor(image, r);
        std::vector<cv::Point2f> points;
        points.reserve(d.num_parts());
        // dlib puts a pixel's centre on its whole coordinate; the half moves it to where pixel 12
        // spans 12 to 13, so 12 becomes 12.5.
        for (unsigned long i = 0; i < d.num_parts(); ++i)
            points.emplace_back(float(d.part(i).x()) + 0.5f, float(d.part(i).y()) + 0.5f);
        return points;
    } catch (...) {
        return {};
    }
}

// Gives a point in the same pixel coordinates as `eye`. When too few pixels lie inside the outline
// to judge by, the mean of the outline's points stands in.
cv::Point2f DlibLandmarkDetector::pupil(const cv::Mat& grey, const std::vector<cv::Point2f>& eye) {
    if (eye.size() < 3) return {};
    std::vector<cv::Point> contour;
    for (const auto& p : eye) contour.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    // Landmarks may fall outside the picture, and the pixel reads below need coordinates within
    // it.
    const cv::Rect bounds = cv::boundingRect(contour) & cv::Rect(0, 0, grey.cols, grey.rows);
    cv::Point2f centre(0, 0);
    for (const auto& p : eye) centre += p;
    centre *= 1.0f / float(eye.size());
    if (bounds.area() < 4) return centre;
    std::vector<std::pair<uint8_t, cv::Point>> inside;
    for (int y = bounds.y; y < bounds.y + bounds.height; ++y)
        for (int x = bounds.x; x < bounds.x + bounds.width; ++x)
            if (cv::pointPolygonTest(contour, cv::Point2f(float(x), float(y)), false) > 0)
                inside.push_back({grey.at<uint8_t>(y, x), {x, y}});
    if (inside.size() < 4) return centre;
    // The darkest fifth of the eye is the iris and pupil; its weighted centre is the pupil.
    std::sort(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // An eye of 100 pixels uses its 20 darkest. At least 3 are taken, which the check for 4 above
    // guarantees to exist.
    const size_t n = std::max<size_t>(3, inside.size() / 5);
    // One above the brightest chosen pixel, so every weight is at least 1: values 10, 20 and 30
    // give a limit of 31 and weights 21, 11 and 1.
    const float limit = float(inside[n - 1].first) + 1.0f;
    cv::Point2f sum(0, 0);
    float weight = 0;
    for (size_t i = 0; i < n; ++i) {
        const float w = limit - float(inside[i].first);
        sum += w * cv::Point2f(float(inside[i].second.x) + 0.5f, float(inside[i].second.y) + 0.5f);
        weight += w;
    }
    cv::Point2f spot = weight > 0 ? sum * (1.0f / weight) : centre;
    // On a small eye the dark spot can fall on the lid line: keep it inside the contour.
    std::vector<cv::Point2f> outline(eye.begin(), eye.end());
    // Each step halves the distance to the centre. The count is bounded because the centre of a
    // concave outline can itself lie outside.
    for (int step = 0; step < 8 && cv::pointPolygonTest(outline, spot, false) < 0; ++step) spot = (spot + centre) * 0.5f;
    return spot;
}

// A face without points is skipped, so the result can be shorter than `faces`; match them by box,
// not by index.
std::vector<FaceLandmarks> DlibLandmarkDetector::landmarks(const VideoFrame& frame,
                                                           const std::vector<FaceObservation>& faces) {
    std::vector<FaceLandmarks> results;
    if (!model_ || !frame.valid()) return results;
    try {
        const cv::Mat grey = FrameImages::lumaView(frame);
        const int h = frame.height();
        auto toPicture = [h](const cv::Point2f& p) { return QPointF(p.x, h - p.y); };
        for (const auto& face : faces) {
            const QRectF px = VideoGeometry::toImagePixels(face.box, frame.width(), frame.height());
            const auto points = shape(grey, cv::Rect2f(float(px.x()), float(px.y()), float(px.width()), float(px.height())));
            if (points.size() != 68) continue;
            FaceLandmarks marks;
            marks.box = face.box;
            auto range = [&](int from, int to, std::vector<QPointF>& into) {
                for (int i = from; i <= to; ++i) into.push_back(toPicture(points[size_t(i)]));
            };
            range(36, 41, marks.rightEye);
            range(42, 47, marks.leftEye);
            range(27, 30, marks.noseCrest);
            range(31, 35, marks.nose);
            range(0, 67, marks.all);
            // The end iterators are exclusive, so these are the same six points per eye as the
            // inclusive ranges above.
            const std::vector<cv::Point2f> right(points.begin() + 36, points.begin() + 42);
            const std::vector<cv::Point2f> left(points.begin() + 42, points.begin() + 48);
            marks.rightPupil.push_back(toPicture(pupil(grey, right)));
            marks.leftPupil.push_back(toPicture(pupil(grey, left)));
            results.push_back(std::move(marks));
        }
    } catch (...) {
        // An error on one face also drops those already done: the caller gets the whole pass or
        // nothing.
        results.clear();
    }
    return results;
}
