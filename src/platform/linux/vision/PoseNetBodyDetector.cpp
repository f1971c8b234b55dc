/*
 * Finds people's joints with PoseNet and derives upper-body boxes from them, or from a cascade
 * when the network is unusable. decode fits the frame into a square, takes strong heatmap peaks as
 * seeds and grows each into a skeleton by following displacement maps along kEdges. upperBody then
 * turns the nose and shoulders of a pose into a box. The network and the cascade run under one
 * mutex, taken in bodies and cascadeUpperBodies.
 */
#include "platform/linux/vision/PoseNetBodyDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"

namespace {

constexpr int kSide = 385;
// Cell x of a map stands for input pixel 16x, so the 385 pixels of a side span cells 0 to 24.
constexpr int kStride = 16;
constexpr int kParts = 17;
constexpr float kPartThreshold = 0.3f;
// Measured in pixels of the network's input: in a frame 1280 wide it is about 66 frame pixels.
constexpr float kNmsRadius = 20.0f;
constexpr int kMaxPoses = 6;

// Parent -> child along the skeleton, in the model's part numbering (the same order as BodyPose::Joint).
constexpr std::array<std::pair<int, int>, 16> kEdges = {{
    {0, 1}, {1, 3}, {0, 2}, {2, 4}, {0, 5}, {5, 7}, {7, 9}, {5, 11},
    {11, 13}, {13, 15}, {0, 6}, {6, 8}, {8, 10}, {6, 12}, {12, 14}, {14, 16},
}};

// The heatmap holds raw scores; 0 becomes 0.5.
float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-v)); }

// Owns nothing: the pointers lead into the network's outputs, so it is used only inside decode,
// while the lock is held.
struct Maps {
    const float* heat;     // [17][g][g]
    const float* offsets;  // [34][g][g]: y then x
    const float* forward;  // [32][g][g]
    const float* backward;
    int g;
    // Channels, then rows, then columns. On a grid of 25, channel 1, row 2, column 3 is element
    // (25 + 2) * 25 + 3 = 678.
    float at(const float* m, int c, int y, int x) const { return m[(c * g + y) * g + x]; }
    float score(int part, int y, int x) const { return sigmoid(at(heat, part, y, x)); }
    // The cell gives the coarse place and the offset the rest: column 10 with an x offset of 3.5
    // is input pixel 163.5.
    cv::Point2f position(int part, int y, int x) const {
        return {float(x * kStride) + at(offsets, part + kParts, y, x), float(y * kStride) + at(offsets, part, y, x)};
    }
    // Displacements can point outside the picture, so the cell is clamped before it indexes a map.
    cv::Point cell(const cv::Point2f& p) const {
        return {std::clamp(int(std::lround(p.x / kStride)), 0, g - 1), std::clamp(int(std::lround(p.y / kStride)), 0, g - 1)};
    }
};

struct Part {
    cv::Point2f p;
    float score = 0;
    bool set = false;
};

// Jumps from a known joint to its neighbour by the displacement stored at the source's cell (y in
// the first 16 channels, x in the next 16). The jump is coarse, so the landing point is twice
// replaced by the target's own position at the nearest cell.
Part follow(const Maps& m, int edge, const cv::Point2f& source, int target, const float* displacements) {
    const int edges = int(kEdges.size());
    const cv::Point c = m.cell(source);
    cv::Point2f p = source + cv::Point2f(m.at(displacements, edge + edges, c.y, c.x), m.at(displacements, edge, c.y, c.x));
    for (int step = 0; step < 2; ++step) {
        const cv::Point t = m.cell(p);
        p = m.position(target, t.y, t.x);
    }
    const cv::Point t = m.cell(p);
    return {p, m.score(target, t.y, t.x), true};
}

}  // namespace

PoseNetBodyDetector::PoseNetBodyDetector(NeuralNet::Runtime runtime)
    : PoseNetBodyDetector(ModelFiles::path("posenet.onnx"), ModelFiles::upperBodyCascade(), runtime) {}

PoseNetBodyDetector::PoseNetBodyDetector(const std::filesystem::path& model, const std::filesystem::path& cascade,
                                         NeuralNet::Runtime runtime)
    : net_(NeuralNet::load(model, runtime, 3, kSide, kSide)) {
    // The four maps, each [1][channels][g][g] on one grid.
    if (net_ && net_->outputs().size() == 4) {
        const auto* heat = net_->output("heatmap");
        // A missing heatmap makes this false, and the && below then stops before heat is used.
        available_ = heat && heat->shape.size() == 4 && heat->shape[1] == kParts;
        for (const char* name : {"offset", "displacement_fwd", "displacement_bwd"}) {
            const auto* map = net_->output(name);
            available_ = available_ && map && map->shape.size() == 4 && map->shape[2] == heat->shape[2] &&
                         map->shape[3] == heat->shape[2];
        }
    }
    // A cascade that fails to load costs only the fallback, not the network.
    try {
        cascadeLoaded_ = !cascade.empty() && cascade_.load(cascade.string());
    } catch (...) {
        cascadeLoaded_ = false;
    }
}

std::vector<BodyPose> PoseNetBodyDetector::bodies(const VideoFrame& frame) {
    if (!available_ || !frame.valid()) return {};
    std::lock_guard lock(mutex_);
    try {
        return decode(frame);
    } catch (...) {
        return {};
    }
}

std::vector<BodyPose> PoseNetBodyDetector::decode(const VideoFrame& frame) {
    const cv::Mat bgr = FrameImages::toBgr(frame);
    if (bgr.empty()) return {};
    // One scale for both axes keeps proportions: 1280x720 becomes 385x217 at the top left, with
    // black below.
    const double scale = double(kSide) / std::max(bgr.cols, bgr.rows);
    square_.create(kSide, kSide, CV_8UC3);
    square_.setTo(cv::Scalar::all(0));
    const cv::Size fitted(std::clamp(int(std::lround(bgr.cols * scale)), 1, kSide),
                          std::clamp(int(std::lround(bgr.rows * scale)), 1, kSide));
    // A view into square_ of exactly the fitted size, so resize writes into the square rather than
    // allocating a picture of its own.
    cv::Mat inside = square_(cv::Rect(cv::Point(0, 0), fitted));
    cv::resize(bgr, inside, fitted, 0, 0, cv::INTER_AREA);
    if (!net_->setImage(square_, float(1.0 / 127.5), 127.5f) || !net_->run()) return {};
    Maps m{};
    m.heat = net_->output("heatmap")->data;
    m.offsets = net_->output("offset")->data;
    m.forward = net_->output("displacement_fwd")->data;
    m.backward = net_->output("displacement_bwd")->data;
    m.g = int(net_->output("heatmap")->shape[2]);
    if (!m.heat || !m.offsets || !m.forward || !m.backward) return {};

    // Seeds: parts that are the best in their neighbourhood, strongest first.
    struct Seed { float score; int part, y, x; };
    std::vector<Seed> seeds;
    for (int part = 0; part < kParts; ++part)
        for (int y = 0; y < m.g; ++y)
            for (int x = 0; x < m.g; ++x) {
                const float s = m.score(part, y, x);
                if (s < 0.5f) continue;
                bool best = true;
                for (int dy = -1; dy <= 1 && best; ++dy)
                    for (int dx = -1; dx <= 1 && best; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        // Only a stronger neighbour rules a cell out. Equal neighbours both become
                        // seeds, and the distance checks below deal with the second.
                        if (yy >= 0 && xx >= 0 && yy < m.g && xx < m.g && m.score(part, yy, xx) > s) best = false;
                    }
                if (best) seeds.push_back({s, part, y, x});
            }
    // Strongest first, so the limit on poses drops the weakest, and a later duplicate yields to
    // the surer pose.
    std::sort(seeds.begin(), seeds.end(), [](auto& a, auto& b) { return a.score > b.score; });

    std::vector<std::array<Part, kParts>> poses;
    for (const auto& seed : seeds) {
        if (int(poses.size()) >= kMaxPoses) break;
        const cv::Point2f root = m.position(seed.part, seed.y, seed.x);
        bool taken = false;
        // A seed near the same joint of a known pose belongs to that person, which saves growing
        // it again.
        for (const auto& pose : poses)
            if (pose[size_t(seed.part)].set && cv::norm(pose[size_t(seed.part)].p - root) < kNmsRadius) taken = true;
        if (taken) continue;
        std::array<Part, kParts> pose{};
        pose[size_t(seed.part)] = {root, seed.score, true};
        // Backwards through the edges, children come before their parents, so one sweep climbs to
        // the nose. From the left wrist (9), edge 6 sets 7, edge 5 sets 5 and edge 4 sets 0.
        for (int e = int(kEdges.size()) - 1; e >= 0; --e) {
            const auto [parent, child] = kEdges[size_t(e)];
            if (pose[size_t(child)].set && !pose[size_t(parent)].set)
                pose[size_t(parent)] = follow(m, e, pose[size_t(child)].p, parent, m.backward);
        }
        // Forwards, parents come first, so this sweep fills the rest of the tree from the nose.
        // Reordering kEdges would break both sweeps.
        for (int e = 0; e < int(kEdges.size()); ++e) {
            const auto [parent, child] = kEdges[size_t(e)];
            if (pose[size_t(parent)].set && !pose[size_t(child)].set)
                pose[size_t(child)] = follow(m, e, pose[size_t(parent)].p, child, m.forward);
        }
        // The same person reached from another seed: most joints close to a known pose.
        bool duplicate = false;
        for (const auto& known : poses) {
            int close = 0, set = 0;
            for (size_t k = 0; k < size_t(kParts); ++k) {
                if (!pose[k].set) continue;
                ++set;
                if (known[k].set && cv::norm(known[k].p - pose[k].p) < kNmsRadius) ++close;
            }
            // With all 17 joints set, 9 shared ones make a duplicate and 8 do not.
            if (2 * close >= set) duplicate = true;
        }
        if (!duplicate) poses.push_back(pose);
    }

    std::vector<BodyPose> bodies;
    for (const auto& pose : poses) {
        BodyPose body;
        float sum = 0;
        for (int part = 0; part < kParts; ++part) {
            const Part& p = pose[size_t(part)];
            sum += p.score;
            if (!p.set) continue;
            const cv::Point2f inFrame = p.p * float(1.0 / scale);
            // Joints that land in the black padding are left out of the body, though their scores
            // still count in its mean.
            if (inFrame.x > bgr.cols || inFrame.y > bgr.rows) continue;
            body.joints[BodyPose::Joint(part)] = {
                VideoGeometry::imageToVideo(QPointF(inFrame.x, inFrame.y), frame.width(), frame.height()), p.score};
        }
        // The mean runs over all 17 parts, so a person partly in view scores low: three joints at
        // 0.9 and nothing else give 0.159, just enough to be kept.
        body.score = sum / kParts;
        if (body.score >= 0.15f) bodies.push_back(std::move(body));
    }
    return bodies;
}

// Builds the box from the nose and at least one shoulder, in video coordinates, where a larger y
// is higher. An empty box means the pose does not show enough.
QRectF PoseNetBodyDetector::upperBody(const BodyPose& pose, double aspect) {
    using J = BodyPose::Joint;
    const auto* nose = pose.at(J::nose, kPartThreshold);
    const auto* ls = pose.at(J::leftShoulder, kPartThreshold);
    const auto* rs = pose.at(J::rightShoulder, kPartThreshold);
    if (!nose || (!ls && !rs)) return {};
    // Work in picture proportions: x scaled by the aspect so widths and heights compare.
    auto px = [aspect](const QPointF& p) { return QPointF(p.x() * aspect, p.y()); };
    const QPointF n = px(nose->p);
    double shoulderWidth = 0, shoulderY = 0;
    double left = n.x(), right = n.x();
    if (ls && rs) {
        shoulderWidth = std::abs(px(ls->p).x() - px(rs->p).x());
        shoulderY = (ls->p.y() + rs->p.y()) / 2;
    } else {
        const QPointF s = px((ls ? ls : rs)->p);
        // With one shoulder, the nose is taken as the middle, so its distance is doubled.
        shoulderWidth = 2 * std::abs(s.x() - n.x());
        shoulderY = s.y();
    }
    for (const auto* s : {ls, rs})
        if (s) {
            left = std::min(left, px(s->p).x());
            right = std::max(right, px(s->p).x());
        }
    const double neck = std::max(n.y() - shoulderY, 0.0);
    // Seen from the side the shoulders nearly coincide, so the height of the nose above them sets
    // a least width.
    shoulderWidth = std::max(shoulderWidth, 1.6 * neck);
    if (shoulderWidth < 0.01) return {};
    // A nose at (0.8, 0.7) with shoulders at x 0.6 and 1.0, y 0.5, gives width 0.4 and a box from
    // 0.54 to 1.06 across and 0.36 to 0.92 up, before the aspect is divided out again.
    left = std::min(left, n.x() - shoulderWidth / 2) - 0.15 * shoulderWidth;
    right = std::max(right, n.x() + shoulderWidth / 2) + 0.15 * shoulderWidth;
    const double top = n.y() + 0.55 * shoulderWidth;
    const double bottom = shoulderY - 0.35 * shoulderWidth;
    return VideoGeometry::clipToUnit(QRectF(left / aspect, bottom, (right - left) / aspect, top - bottom));
}

std::vector<QRectF> PoseNetBodyDetector::upperBodies(const VideoFrame& frame) {
    if (!frame.valid()) return {};
    // bodies releases the mutex before the boxes are made; holding it across this call would
    // deadlock.
    if (available_) return upperBodies(frame, bodies(frame));
    return cascadeUpperBodies(frame);
}

std::vector<QRectF> PoseNetBodyDetector::upperBodies(const VideoFrame& frame, const std::vector<BodyPose>& found) {
    if (!frame.valid()) return {};
    // Without the network the given poses are ignored and the picture itself is searched.
    if (!available_) return cascadeUpperBodies(frame);
    std::vector<QRectF> boxes;
    for (const auto& body : found) {
        const QRectF box = upperBody(body, frame.aspect());
        if (!box.isEmpty()) boxes.push_back(box);
    }
    return boxes;
}

std::vector<QRectF> PoseNetBodyDetector::cascadeUpperBodies(const VideoFrame& frame) {
    if (!cascadeLoaded_) return {};
    std::vector<QRectF> boxes;
    std::lock_guard lock(mutex_);
    try {
        cv::Mat small;
        const cv::Mat grey = FrameImages::lumaView(frame);
        // Shrinks to at most 320 columns and never enlarges. At 1280 wide s is 0.25, so the
        // 40-pixel minimum means 160 frame pixels, and dividing by s brings the boxes back to
        // frame size.
        const double s = std::min(1.0, 320.0 / grey.cols);
        cv::resize(grey, small, cv::Size(), s, s, cv::INTER_AREA);
        std::vector<cv::Rect> found;
        cascade_.detectMultiScale(small, found, 1.1, 3, 0, cv::Size(40, 40));
        for (const auto& r : found)
            boxes.push_back(VideoGeometry::fromImagePixels(QRectF(r.x / s, r.y / s, r.width / s, r.height / s),
                                                           frame.width(), frame.height()));
    } catch (...) {
        boxes.clear();
    }
    return boxes;
}
