/*
 * Turns a face from a still photo into a moving camera clip. facesOf() cuts each face out as a
 * padded square and shifts its landmarks into that square's pixels, the coordinates that the
 * glasses, closeEye() and a clip's `edit` all draw in. A Clip dresses the square once, then
 * frame() warps it into the room by an affine map built from slow sine waves. The movement depends
 * on `time` alone, but the noise comes from a generator that advances with every noisy frame, so a
 * clip repeats exactly only with the same seed and the same sequence of calls.
 */
#include "platform/linux/vision/detectors/eyes/EyeClips.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace EyeClips {

namespace {

const cv::Size kFrame(1280, 720);
constexpr double kPi = 3.14159265358979323846;

// The whole photo and five overlapping parts, in which a small face fills more of the searched
// picture. Because they overlap, one face can turn up several times; facesOf() drops the repeats.
const std::vector<QRectF> kSearches = {
    {0, 0, 1, 1},          {0, 0.35, 0.55, 0.65}, {0.45, 0.35, 0.55, 0.65},
    {0.22, 0.30, 0.56, 0.65}, {0, 0, 0.55, 0.60},   {0.45, 0, 0.55, 0.60},
};

// Swings between -1 and 1 once every `period` seconds: at a quarter of the period, with no phase,
// it is 1.
double wave(double time, double period, double phase = 0) { return std::sin(2 * kPi * time / period + phase); }

// The mean of six landmarks. In the 68-point layout the eyes are points 36 to 41 and 42 to 47, so
// the caller has to make sure the shape is complete.
cv::Point2f eyeCentre(const std::vector<cv::Point2f>& shape, int first) {
    cv::Point2f sum(0, 0);
    for (int i = first; i < first + 6; ++i) sum += shape[size_t(i)];
    return sum * (1.0f / 6);
}

}  // namespace

std::vector<Face> facesOf(const std::string& path, double maxYaw) {
    std::vector<Face> faces;
    const cv::Mat photo = Photos::load(path);
    const FramePtr frame = photo.empty() ? nullptr : FrameImages::fromBgr(photo);
    if (!frame) return faces;
    auto& models = DetectorModels::get();
    std::vector<FaceObservation> found;
    for (const auto& search : models.faces.faces(*frame, kSearches))
        for (const auto& face : search) {
            bool known = false;
            // The centre test catches what the overlap misses: a box half as wide and half as high
            // inside a known one overlaps it by just 0.25, which is not above the limit. The first
            // box found is the one kept.
            for (const auto& f : found)
                if (VideoGeometry::intersectionOverUnion(f.box, face.box) > 0.25 || f.box.contains(face.box.center()))
                    known = true;
            if (!known) found.push_back(face);
        }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.box.width() > b.box.width(); });
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    int n = 0;
    for (const auto& f : found) {
        // A face without a yaw reading is dropped too, since nothing shows that it is within the
        // limit. The numbers in the names count only the faces that pass.
        if (!f.yaw || std::abs(*f.yaw) > maxYaw) continue;
        const QRectF box = VideoGeometry::toImagePixels(f.box, frame->width(), frame->height());
        const double side = 2.4 * box.width();
        const cv::Rect part(int(box.center().x() - side / 2), int(box.center().y() - side / 2), int(side), int(side));
        const cv::Rect inside = part & cv::Rect(0, 0, photo.cols, photo.rows);
        Face face;
        face.name = std::filesystem::path(path).stem().string() + "#" + std::to_string(n++);
        // Where the square reaches past the photo, the edge pixels are repeated to fill it: with
        // `part.x` = -20, 20 columns are added on the left. The square keeps its full size, so
        // positions measured from `part` stay right.
        cv::copyMakeBorder(photo(inside), face.square, inside.y - part.y, part.br().y - inside.br().y,
                           inside.x - part.x, part.br().x - inside.br().x, cv::BORDER_REPLICATE);
        face.centre = cv::Point2f(float(box.center().x() - part.x), float(box.center().y() - part.y));
        face.width = box.width();
        face.yaw = f.yaw;
        face.inPhoto = cv::Rect2d(box.x(), box.y(), box.width(), box.height());
        // The landmarks are found in the whole photo and then moved by the square's corner.
        for (const auto& p : models.landmarks->shape(
                 grey, cv::Rect2f(float(box.x()), float(box.y()), float(box.width()), float(box.height()))))
            face.shape.push_back(p - cv::Point2f(float(part.x), float(part.y)));
        faces.push_back(std::move(face));
    }
    return faces;
}

const std::vector<Face>& frontalFaces() {
    static const std::vector<Face> faces = [] {
        std::vector<Face> all;
        for (const auto& path : Photos::withPeople()) {
            auto found = facesOf(path, 25);  // faces big enough to fill a clip without looking blurred
            // The faces come largest first, so the first that passes is the photo's largest usable
            // one. A photo without one adds nothing, so an index into the list is not an index
            // into the photos.
            for (auto& f : found)
                if (f.shape.size() == 68 && f.width >= 80) {
                    all.push_back(std::move(f));
                    break;
                }
        }
        return all;
    }();
    return faces;
}

// Keeps a reference to `face`, which has to outlive the clip. The square is cloned because copies
// of a cv::Mat share pixels, and the glasses would otherwise be drawn into the caller's face.
Clip::Clip(const Face& face, const Motion& motion) : face_(face), motion_(motion), rng_(motion.seed) {
    dressed_ = face.square.clone();
    if (motion.glasses && face.shape.size() == 68) {
        const cv::Point2f eyes[] = {eyeCentre(face.shape, 36), eyeCentre(face.shape, 42)};
        // The glasses scale with the distance between the eyes: at 90 pixels the lenses are 72
        // wide and the rim 5 thick, and the bridge starts 36 from each eye, right at the lens
        // edges.
        const double apart = cv::norm(eyes[1] - eyes[0]);
        const int thick = std::max(2, int(apart / 18));
        const cv::Scalar rim(25, 25, 30);
        for (const auto& e : eyes)
            cv::ellipse(dressed_, cv::RotatedRect(e, cv::Size2f(float(0.8 * apart), float(0.55 * apart)), 0), rim,
                        thick, cv::LINE_AA);
        cv::line(dressed_, eyes[0] + cv::Point2f(float(0.4 * apart), 0), eyes[1] - cv::Point2f(float(0.4 * apart), 0),
                 rim, thick, cv::LINE_AA);
    }
    // Comes after the glasses so that their rims blur with the face.
    if (motion.blur > 0) cv::GaussianBlur(dressed_, dressed_, cv::Size(), motion.blur);
    picture_.create(kFrame, CV_8UC3);
}

FramePtr Clip::frame(double time, const std::function<void(cv::Mat&)>& edit) {
    const cv::Mat* source = &dressed_;
    if (edit) {
        // `edit` draws on a copy, so an eye shut in one frame is open again in the next.
        dressed_.copyTo(scratch_);
        edit(scratch_);
        source = &scratch_;
    }
    const double s = motion_.sway;
    // A face 90 pixels wide shown at 180 gives 2, which the usual sway moves between 1.9 and 2.1.
    // The waves below have other periods, so the movements drift against each other.
    const double scale = motion_.width / face_.width * (1 + 0.05 * s * wave(time, 7.1));
    const double roll = (motion_.lean + 4 * s * wave(time, 6.1)) * kPi / 180;
    const double across = 1 - 0.08 * s * (0.5 + 0.5 * wave(time, 8.3));  // a small turn
    const double down = 1 - 0.04 * s * (0.5 + 0.5 * wave(time, 4.9, 1));  // a small nod
    const cv::Point2d centre(640 + 30 * s * wave(time, 5.3), 330 + 12 * s * wave(time, 3.7, 2));
    const double c = std::cos(roll), n = std::sin(roll);
    // frame = centre + R(roll) * diag(scale * across, scale * down) * (p - face centre)
    const double a = c * scale * across, b = -n * scale * down, d = n * scale * across, e = c * scale * down;
    // The last column is chosen so that the face's centre lands exactly on `centre`, whatever the
    // lean and scale.
    const cv::Matx23d toFrame(a, b, centre.x - a * face_.centre.x - b * face_.centre.y, d, e,
                              centre.y - d * face_.centre.x - e * face_.centre.y);
    // The warp leaves pixels outside the square untouched, so without this repaint the previous
    // frame's face would show around the new one.
    picture_.setTo(cv::Scalar(118, 112, 105));
    cv::warpAffine(*source, picture_, toFrame, kFrame, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    if (motion_.noise > 0) {
        // Noise is added only around the face. A factor of 1.5 covers the square at any lean, as
        // its diagonal is about 1.41 times its side.
        const double reach = 1.5 * scale * face_.square.cols;
        const cv::Rect around = cv::Rect(int(centre.x - reach / 2), int(centre.y - reach / 2), int(reach), int(reach)) &
                                cv::Rect(cv::Point(0, 0), kFrame);
        cv::Mat noise(around.size(), CV_16SC3);
        rng_.fill(noise, cv::RNG::NORMAL, 0, motion_.noise);
        cv::Mat part = picture_(around);
        cv::Mat wide;
        // Signed 16-bit values hold the negative noise and sums above 255; the conversion back
        // clamps to 0..255 and writes straight into `picture_`.
        part.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(part, CV_8UC3);
    }
    return FrameImages::fromBgr(picture_);
}

void closeEye(cv::Mat& square, const std::vector<cv::Point2f>& eye) {
    std::vector<cv::Point> contour;
    float minX = eye[0].x, maxX = eye[0].x, maxY = eye[0].y;
    for (const auto& p : eye) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        contour.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    const float width = maxX - minX;
    const cv::Point2f below((minX + maxX) / 2, maxY + 0.35f * width);
    // For an eye 40 pixels wide the patch is 20 by 8, centred 14 below the lowest point. The
    // minimum of 2 keeps it from vanishing on a tiny eye.
    const cv::Rect skin(int(below.x - width / 4), int(below.y - width / 10), std::max(2, int(width / 2)),
                        std::max(2, int(width / 5)));
    const cv::Scalar colour = cv::mean(square(skin & cv::Rect(0, 0, square.cols, square.rows)));
    // The lid covers the whole contour and a little more; the lashes close it in a line.
    std::vector<std::vector<cv::Point>> lid{contour};
    cv::fillPoly(square, lid, colour, cv::LINE_AA);
    cv::polylines(square, lid, true, colour, std::max(2, int(width / 8)), cv::LINE_AA);
    // Points 0 and 3 of the contour are the eye's two corners.
    const cv::Point left(int(minX), int(eye[0].y)), right(int(maxX), int(eye[3].y));
    cv::line(square, left, right, colour * 0.45, std::max(1, int(width / 14)), cv::LINE_AA);
}

}  // namespace EyeClips
