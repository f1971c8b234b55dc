/*
 * Finds the points of faces in a frame's grey picture and turns them into landmarks with pupils.
 * landmarks() fits the 68-point model through fitted(), turning a leaning face upright first, and
 * may then replace the pupils with ones placed by the iris model. eyeLandmarks() takes the eyes
 * from the face mesh, and falls back to fitted() for the whole batch if one face gets no mesh
 * eyes. Fitting works in pixels from the top left, and y is flipped when points are stored in the
 * landmarks. The model is not changed after construction, while the two mesh instances are made at
 * first use, each under its own lock.
 */
#include "platform/linux/vision/DlibLandmarkDetector.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/EyeIris.h"
#include "platform/linux/vision/FaceMeshEyes.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

// The shape predictor's cascades, laid out flat: dlib keeps every leaf in its own
// heap block, so each face costs thousands of cache misses spread over the whole
// 100 MB model. Here each cascade's splits and leaves are contiguous, all trees are
// walked first and the leaves are then added in the same order (the same sums).
struct DlibLandmarkDetector::Model {
    // Compares two sampled pixels, named by their index in the cascade's features: a difference
    // above the threshold leads to the first child, anything else to the second.
    struct Split {
        uint32_t a, b;
        float threshold;
    };
    struct Cascade {
        std::vector<Split> splits;
        std::vector<float> leaves;
        std::vector<size_t> splitStart, splitCount, leafStart;  // per tree; leafStart in floats
        // Entry i of anchors and of deltas together describe feature i: the shape point it hangs
        // on and its offset from that point.
        std::vector<unsigned long> anchors;
        std::vector<dlib::vector<float, 2>> deltas;
    };
    // The starting shape, as x and y in turn for each point, relative to the face's rectangle.
    dlib::matrix<float, 0, 1> initial;
    std::vector<Cascade> cascades;

    // Throws on anything that does not fit together. operator() follows indices without checking
    // them, so each one has to be proved in range here.
    void load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("no model");
        int version = 0;
        std::vector<std::vector<dlib::impl::regression_tree>> forests;
        std::vector<std::vector<unsigned long>> anchors;
        std::vector<std::vector<dlib::vector<float, 2>>> deltas;
        // The fields must be read in the order dlib writes them; the version comes first and
        // decides whether the rest can be understood.
        dlib::deserialize(version, in);
        if (version != 1) throw std::runtime_error("unknown model");
        dlib::deserialize(initial, in);
        dlib::deserialize(forests, in);
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
        if (forests.size() != anchors.size() || forests.size() != deltas.size()) throw std::runtime_error("bad model");
        const size_t n = size_t(initial.size());
        for (size_t c = 0; c < forests.size(); ++c) {
            Cascade cascade;
            cascade.anchors = std::move(anchors[c]);
            cascade.deltas = std::move(deltas[c]);
            if (cascade.anchors.size() != cascade.deltas.size()) throw std::runtime_error("bad model");
            // Point a occupies floats 2a and 2a + 1. With 68 points n is 136, so 67 is the last
            // anchor that passes (135) and 68 is refused (137).
            for (const unsigned long a : cascade.anchors)
                if (2 * a + 1 >= n) throw std::runtime_error("bad model");
            for (auto& tree : forests[c]) {
                // With one leaf more than splits, a walk from the root must end on an existing
                // leaf: the last step from a split below count gives at most 2 * count, which is
                // leaf number count.
                if (tree.leaf_values.size() != tree.splits.size() + 1) throw std::runtime_error("bad model");
                for (const auto& split : tree.splits)
                    if (split.idx1 >= cascade.deltas.size() || split.idx2 >= cascade.deltas.size())
                        throw std::runtime_error("bad model");
                // Offsets rather than pointers, since both vectors still grow and may move their
                // contents.
                cascade.splitStart.push_back(cascade.splits.size());
                cascade.splitCount.push_back(tree.splits.size());
                cascade.leafStart.push_back(cascade.leaves.size());
                for (const auto& split : tree.splits)
                    cascade.splits.push_back({uint32_t(split.idx1), uint32_t(split.idx2), split.thresh});
                for (const auto& leaf : tree.leaf_values) {
                    if (size_t(leaf.size()) != n) throw std::runtime_error("bad model");
                    cascade.leaves.insert(cascade.leaves.end(), leaf.begin(), leaf.end());
                }
                // Frees the tree as soon as it is copied, so the two layouts are not both held in
                // full.
                tree = {};
            }
            cascades.push_back(std::move(cascade));
        }
    }

    size_t parts() const { return size_t(initial.size()) / 2; }

    // dlib's shape_predictor::operator(), step for step.
    template <typename Image>
    std::vector<dlib::point> operator()(const Image& image, const dlib::rectangle& rect) const {
        // The shape being refined: each cascade samples pixels around it and then corrects it.
        dlib::matrix<float, 0, 1> current = initial;
        const size_t n = size_t(current.size());
        std::vector<float> features;
        std::vector<const float*> chosen;
        for (const auto& cascade : cascades) {
            // Sampled once per cascade, from the shape the previous one left. All trees of a
            // cascade read these same values, which is why they can be walked before any leaf is
            // added.
            dlib::impl::extract_feature_pixel_values(image, rect, current, initial, cascade.anchors, cascade.deltas,
                                                     features);
            const size_t trees = cascade.splitStart.size();
            chosen.resize(trees);
            for (size_t t = 0; t < trees; ++t) {
                // Fetches the splits of the tree after next while this one is walked.
                if (t + 2 < trees) __builtin_prefetch(cascade.splits.data() + cascade.splitStart[t + 2]);
                const Split* splits = cascade.splits.data() + cascade.splitStart[t];
                const size_t count = cascade.splitCount[t];
                size_t i = 0;
                // Children of split i sit at 2i + 1 and 2i + 2, and indices from count on are
                // leaves. With 3 splits, going first then second visits 0, 1 and 4, which is leaf
                // 1.
                while (i < count)
                    i = features[splits[i].a] - features[splits[i].b] > splits[i].threshold ? 2 * i + 1 : 2 * i + 2;
                // Each leaf is n floats long, a correction for every coordinate.
                chosen[t] = cascade.leaves.data() + cascade.leafStart[t] + (i - count) * n;
            }
            float* shape = &current(0);
            for (size_t t = 0; t < trees; ++t) {
                if (t + 8 < trees) __builtin_prefetch(chosen[t + 8]);
                const float* leaf = chosen[t];
                for (size_t k = 0; k < n; ++k) shape[k] += leaf[k];
            }
        }
        const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(rect);
        // These points hold whole numbers, so the fitted positions are rounded to pixels here.
        std::vector<dlib::point> points(parts());
        for (size_t i = 0; i < points.size(); ++i) points[i] = toImage(dlib::impl::location(current, i));
        return points;
    }
};

DlibLandmarkDetector::DlibLandmarkDetector() : DlibLandmarkDetector(ModelFiles::shapePredictor()) {}

// A model that cannot be loaded is not an error for the caller: model_ stays null, available()
// says so and the fits return nothing.
DlibLandmarkDetector::DlibLandmarkDetector(const std::filesystem::path& model) {
    try {
        auto loaded = std::make_unique<Model>();
        loaded->load(model);
        // The rest of the code picks eyes and nose by fixed numbers up to 67, so a model with
        // another count of points is of no use.
        if (loaded->parts() == 68) model_ = std::move(loaded);
    } catch (...) {
        model_.reset();
    }
}

// Defined here because Model is complete only in this file.
DlibLandmarkDetector::~DlibLandmarkDetector() = default;

bool DlibLandmarkDetector::available() const { return model_ != nullptr; }

std::vector<cv::Point2f> DlibLandmarkDetector::shape(const cv::Mat& grey, const cv::Rect2f& box) const {
    if (!model_ || grey.empty() || grey.type() != CV_8UC1 || box.width < 4 || box.height < 4) return {};
    try {
        // A view of the grey picture, without a copy; it must not outlive it.
        dlib::cv_image<unsigned char> image(grey);
        const dlib::rectangle r(long(std::lround(box.x)), long(std::lround(box.y)),
                                long(std::lround(box.x + box.width)), long(std::lround(box.y + box.height)));
        const std::vector<dlib::point> parts = (*model_)(image, r);
        std::vector<cv::Point2f> points;
        points.reserve(parts.size());
        // Pixel indices become the position of the pixel's centre: index 10 covers 10 to 11, so
        // its point is 10.5.
        for (const auto& p : parts) points.emplace_back(float(p.x()) + 0.5f, float(p.y()) + 0.5f);
        return points;
    } catch (...) {
        return {};
    }
}

// Fits a leaning face in an upright copy of its surroundings, then maps the points back. The roll
// is in degrees, positive when the right end of the eye line lies lower in the picture.
std::vector<cv::Point2f> DlibLandmarkDetector::levelledShape(const cv::Mat& grey, const cv::Rect2f& box,
                                                              double roll) const {
    if (!model_ || grey.empty() || box.width < 4 || box.height < 4) return {};
    // One buffer per thread: the analysis and the frame side fit faces at once.
    static thread_local cv::Mat upright;
    // The square around the face, twice its size, turned about the box's middle.
    const float side = 2 * std::ceil(std::max(box.width, box.height));
    const cv::Point2f centre(box.x + box.width / 2, box.y + box.height / 2);
    // A positive angle turns anticlockwise in OpenCV, which lifts the lower right end. The matrix
    // leaves the box's middle in place; the next two lines move it to the middle of the square.
    cv::Matx23d toUpright = cv::getRotationMatrix2D(centre, roll, 1.0);
    toUpright(0, 2) += side / 2 - centre.x;
    toUpright(1, 2) += side / 2 - centre.y;
    // Past the frame's edge the border pixels are repeated, so a face cut off there does not get a
    // hard black edge.
    cv::warpAffine(grey, upright, toUpright, cv::Size(int(side), int(side)), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // The box keeps its size and sits in the middle: one of 100 by 120 gives a square of 240 and
    // starts at (70, 60).
    std::vector<cv::Point2f> points =
        shape(upright, cv::Rect2f(side / 2 - box.width / 2, side / 2 - box.height / 2, box.width, box.height));
    if (points.empty()) return points;
    cv::Matx23d back;
    cv::invertAffineTransform(toUpright, back);
    // The points are pixel centres (+0.5); the turn maps pixel indices.
    for (auto& p : points) {
        const cv::Vec3d index(p.x - 0.5, p.y - 0.5, 1);
        const cv::Vec2d q = back * index;
        p = cv::Point2f(float(q[0]) + 0.5f, float(q[1]) + 0.5f);
    }
    return points;
}

// Estimates the pupil as the weighted centre of the darkest pixels inside the eye's contour. With
// fewer than three points there is no area and the result is (0, 0); an eye too small to judge
// gives the mean of its points.
cv::Point2f DlibLandmarkDetector::pupil(const cv::Mat& grey, const std::vector<cv::Point2f>& eye) {
    if (eye.size() < 3) return {};
    std::vector<cv::Point> contour;
    for (const auto& p : eye) contour.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    // Clipped to the picture, because the pixels are read below without a range check.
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
    // At least four pixels also ensure that the minimum of three taken below exists.
    if (inside.size() < 4) return centre;
    // The darkest fifth of the eye is the iris and pupil; its weighted centre is the pupil.
    std::sort(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // 50 pixels give 10; anything from 4 to 19 gives 3.
    const size_t n = std::max<size_t>(3, inside.size() / 5);
    // One above the brightest pixel taken, so each weight is at least 1 and darker pixels count
    // for more: greys 20, 30 and 40 weigh 21, 11 and 1.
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
    // Each step halves the way to the mean of the contour's points; after eight, 1/256 of it is
    // left.
    for (int step = 0; step < 8 && cv::pointPolygonTest(outline, spot, false) < 0; ++step) spot = (spot + centre) * 0.5f;
    return spot;
}

// Returns the mesh's twelve eye points, the person's right eye first, or an empty result. Each
// call leaves its box and tilt for the next one, so the order of calls matters.
std::vector<cv::Point2f> DlibLandmarkDetector::meshEyePoints(const VideoFrame& frame, const cv::Rect2f& box,
                                                            std::optional<double> roll) {
    // Covers the remembered box and tilt as well as the mesh, since they belong to the same call.
    const std::lock_guard lock(meshLock_);
    if (!meshTried_) {
        // Set before loading, so a mesh that turns out unavailable is not loaded again for each
        // face.
        meshTried_ = true;
        mesh_ = std::make_unique<FaceMeshEyes>();
    }
    if (!mesh_->available()) return {};
    // The face of the last call, seen again, is turned upright by the tilt of
    // its last eyes, as MediaPipe tracks a face: the analysis's tilt lags and,
    // on a small face, wavers by a few degrees. Where the two differ by more,
    // the mesh's last eyes went astray, and the analysis's tilt holds.
    const bool sameFace = (box & meshBox_).area() > 0.5 * box.area();
    // Without a tilt from the analysis, the remembered one is used as long as the face is the
    // same.
    const bool tracked = sameFace && (!roll || std::abs(*roll - meshRoll_) <= kTrackedTilt);
    auto eyes = mesh_->eyes(frame, box, tracked ? meshRoll_ : roll.value_or(0));
    if (eyes.size() == 12) {
        // Points 0 and 9 are the outer corners of the two eyes, the longest base for the tilt: a
        // line of (100, 10) gives about 5.7 degrees.
        const cv::Point2f line = eyes[9] - eyes[0];
        meshRoll_ = std::atan2(line.y, line.x) * 180 / CV_PI;
        meshBox_ = box;
    } else {
        // An empty box overlaps nothing, so the next call starts from the analysis's tilt.
        meshBox_ = {};
    }
    return eyes;
}

namespace {

// A face's box in top-left image pixels.
cv::Rect2f pixelBox(const QRectF& box, const VideoFrame& frame) {
    const QRectF px = VideoGeometry::toImagePixels(box, frame.width(), frame.height());
    return {float(px.x()), float(px.y()), float(px.width()), float(px.height())};
}

// The eyes (points 36...47, top-left pixels) and their pupils into `marks`, in
// picture pixels (origin at the bottom left).
void addEyes(FaceLandmarks& marks, const cv::Mat& grey, const cv::Point2f* eyes) {
    const int h = grey.rows;
    // Turns y upwards: in a picture 480 high, 0.5 from the top becomes 479.5 from the bottom.
    auto toPicture = [h](const cv::Point2f& p) { return QPointF(p.x, h - p.y); };
    const std::vector<cv::Point2f> right(eyes, eyes + 6);
    const std::vector<cv::Point2f> left(eyes + 6, eyes + 12);
    for (const auto& p : right) marks.rightEye.push_back(toPicture(p));
    for (const auto& p : left) marks.leftEye.push_back(toPicture(p));
    // The search reads the grey picture, so it gets the unflipped points and its result is flipped
    // afterwards.
    marks.rightPupil.push_back(toPicture(DlibLandmarkDetector::pupil(grey, right)));
    marks.leftPupil.push_back(toPicture(DlibLandmarkDetector::pupil(grey, left)));
}

}  // namespace

// Fills in eyes and pupils alone when the mesh answers; the fallback also gives the nose and all
// 68 points.
std::vector<FaceLandmarks> DlibLandmarkDetector::eyeLandmarks(const VideoFrame& frame,
                                                              const std::vector<FaceObservation>& faces) {
    std::vector<FaceLandmarks> results;
    if (!model_ || !frame.valid()) return results;
    try {
        const cv::Mat grey = FrameImages::lumaView(frame);
        for (const auto& face : faces) {
            const auto eyes = meshEyePoints(frame, pixelBox(face.box, frame), face.roll);
            if (eyes.size() != 12) {
                // Without the mesh, the faces are fitted as they stand: levelling
                // a face that leans about the threshold would switch fits frame
                // to frame.
                std::vector<FaceObservation> asTheyStand = faces;
                // Without a roll, fitted() takes the plain fit for every face.
                for (auto& f : asTheyStand) f.roll.reset();
                // Drops what the mesh gave for earlier faces, so one batch does not mix eyes from
                // two kinds of fit.
                return fitted(frame, asTheyStand, false);
            }
            FaceLandmarks marks;
            marks.box = face.box;
            addEyes(marks, grey, eyes.data());
            results.push_back(std::move(marks));
        }
    } catch (...) {
        results.clear();
    }
    return results;
}

std::vector<FaceLandmarks> DlibLandmarkDetector::landmarks(const VideoFrame& frame,
                                                           const std::vector<FaceObservation>& faces) {
    return fitted(frame, faces, true);
}

// Replaces the pupils that addEyes() found with ones from the iris model. On any early return the
// earlier pupils stay.
void DlibLandmarkDetector::irisPupils(const VideoFrame& frame, const cv::Rect2f& box, double roll,
                                      const cv::Point2f* eyes, FaceLandmarks& marks) {
    auto cornerDistance = [](const cv::Point2f* eye) { return cv::norm(eye[3] - eye[0]); };
    // The wider eye decides, as a turned head narrows the other one.
    if (std::max(cornerDistance(eyes), cornerDistance(eyes + 6)) < kIrisFrom) return;
    const std::lock_guard lock(irisLock_);
    if (!irisTried_) {
        irisTried_ = true;
        // A mesh apart from the one in meshEyePoints(), under a lock of its own, so neither path
        // waits for the other.
        irisMesh_ = std::make_unique<FaceMeshEyes>();
        iris_ = std::make_unique<EyeIris>();
    }
    if (!irisMesh_->available() || !iris_->available()) return;
    const auto meshEyes = irisMesh_->eyes(frame, box, roll, FaceMeshEyes::Corners::asTheMesh);
    if (meshEyes.size() != 12) return;
    const int h = frame.height();
    // One eye: the iris's share of the way between the mesh's corners, along
    // them, put at that share between the 68-point eye's corners, across them
    // at the eye contour's middle.
    auto place = [&](const cv::Point2f* meshEye, const cv::Point2f* eye, bool personsLeft,
                     std::vector<QPointF>& pupil) {
        // Puts the corner with the smaller x first, so shares along both eyes are measured in the
        // same direction.
        auto inPictureOrder = [](cv::Point2f a, cv::Point2f b) { return a.x <= b.x ? std::pair(a, b) : std::pair(b, a); };
        const auto [meshLeft, meshRight] = inPictureOrder(meshEye[0], meshEye[3]);
        const auto iris = iris_->centre(frame, meshLeft, meshRight, personsLeft);
        const cv::Point2f meshAxis = meshRight - meshLeft;
        const auto [left, right] = inPictureOrder(eye[0], eye[3]);
        const cv::Point2f axis = right - left;
        // Corners that coincide would mean dividing by zero; written as a negated comparison, the
        // test catches NaN too.
        if (!iris || !(meshAxis.dot(meshAxis) > 0) || !(axis.dot(axis) > 0)) return;
        // Measured from the middle between the corners: -0.5 is the left one, 0.5 the right. With
        // corners at 100 and 140, an iris at 130 gives 0.25.
        const float share = (*iris - (meshLeft + meshRight) * 0.5f).dot(meshAxis) / meshAxis.dot(meshAxis);
        cv::Point2f middle(0, 0);
        for (int i = 0; i < 6; ++i) middle += eye[i] * (1.0f / 6);
        // The contour's middle need not lie halfway between the corners, so its own share is taken
        // off first. With corners at 102 and 142, a middle at 123 and a share of 0.25, the step is
        // 0.225 * 40 = 9, giving 132, three quarters along.
        const cv::Point2f at = middle + axis * (share - (middle - left).dot(axis) / axis.dot(axis) + 0.5f);
        pupil.assign(1, QPointF(at.x, h - at.y));
    };
    place(meshEyes.data(), eyes, false, marks.rightPupil);
    place(meshEyes.data() + 6, eyes + 6, true, marks.leftPupil);
}

std::vector<FaceLandmarks> DlibLandmarkDetector::fitted(const VideoFrame& frame,
                                                        const std::vector<FaceObservation>& faces, bool irises) {
    std::vector<FaceLandmarks> results;
    if (!model_ || !frame.valid()) return results;
    try {
        const cv::Mat grey = FrameImages::lumaView(frame);
        const int h = frame.height();
        auto toPicture = [h](const cv::Point2f& p) { return QPointF(p.x, h - p.y); };
        for (const auto& face : faces) {
            const cv::Rect2f box = pixelBox(face.box, frame);
            // A small lean is fitted as it stands, which spares the turned copy.
            const bool tilted = face.roll && std::abs(*face.roll) >= kLevelFrom;
            const auto points = tilted ? levelledShape(grey, box, *face.roll) : shape(grey, box);
            // A face without a fit is left out, so results can be shorter than faces; the box in
            // each result tells which face it belongs to.
            if (points.size() != 68) continue;
            FaceLandmarks marks;
            marks.box = face.box;
            auto range = [&](int from, int to, std::vector<QPointF>& into) {
                for (int i = from; i <= to; ++i) into.push_back(toPicture(points[size_t(i)]));
            };
            // Must come before irisPupils(), which overwrites the pupils set here.
            addEyes(marks, grey, points.data() + 36);
            if (irises && face.lookJudged) irisPupils(frame, box, face.roll.value_or(0), points.data() + 36, marks);
            range(27, 30, marks.noseCrest);
            range(31, 35, marks.nose);
            // Keeps the model's numbering, so entry 36 is again the first eye point.
            range(0, 67, marks.all);
            results.push_back(std::move(marks));
        }
    } catch (...) {
        // A failure on one face discards the whole batch rather than returning part of it.
        results.clear();
    }
    return results;
}
