/*
 * Answers detector calls from one scripted scene and logs them, with a single mutex guarding both
 * so that a test and detecting threads can share the object. Searches are logged before the scene
 * is consulted, so calls to an unavailable or failing scene are recorded too. Replacing the scene
 * keeps the logs, and the getters return copies. The overloads that take poses record their own
 * count and then forward to the plain ones, so such a call shows up in both.
 */
#include "platform/fake/vision/FakeDetectors.h"

#include "platform/camera/VideoGeometry.h"

void FakeDetectors::setScene(FakeScene scene) {
    std::lock_guard lock(mutex_);
    scene_ = std::move(scene);
}

FakeScene FakeDetectors::scene() const {
    std::lock_guard lock(mutex_);
    return scene_;
}

std::vector<std::vector<QRectF>> FakeDetectors::faceSearches() const {
    std::lock_guard lock(mutex_);
    return faceSearches_;
}

std::vector<std::vector<FaceObservation>> FakeDetectors::landmarkSearches() const {
    std::lock_guard lock(mutex_);
    return landmarkSearches_;
}

std::vector<QRectF> FakeDetectors::handSearches() const {
    std::lock_guard lock(mutex_);
    return handSearches_;
}

std::vector<std::pair<QRectF, bool>> FakeDetectors::printSearches() const {
    std::lock_guard lock(mutex_);
    return printSearches_;
}

int FakeDetectors::bodySearches() const {
    std::lock_guard lock(mutex_);
    return bodySearches_;
}

int FakeDetectors::upperBodySearches() const {
    std::lock_guard lock(mutex_);
    return upperBodySearches_;
}

int FakeDetectors::upperBodySearchesFromPoses() const {
    std::lock_guard lock(mutex_);
    return upperBodySearchesFromPoses_;
}

int FakeDetectors::handSearchesFromPoses() const {
    std::lock_guard lock(mutex_);
    return handSearchesFromPoses_;
}

std::vector<BodyPose> FakeDetectors::handSearchPoses() const {
    std::lock_guard lock(mutex_);
    return handSearchPoses_;
}

double FakeDetectors::focalLength() const {
    std::lock_guard lock(mutex_);
    return focal_;
}

// Only recorded: no search result depends on it.
void FakeDetectors::setFocalLength(double pictureWidths) {
    std::lock_guard lock(mutex_);
    focal_ = pictureWidths;
}

// A failing scene still reports itself available; just its searches come back empty.
bool FakeDetectors::available() const {
    std::lock_guard lock(mutex_);
    return scene_.available;
}

std::vector<std::vector<FaceObservation>> FakeDetectors::faces(const VideoFrame&,
                                                               const std::vector<QRectF>& regions) {
    std::lock_guard lock(mutex_);
    faceSearches_.push_back(regions);
    // One list per region, in the order asked, even when nothing can be found, so a caller can
    // index the results by region.
    std::vector<std::vector<FaceObservation>> results(regions.size());
    if (!scene_.available || scene_.failing) return results;
    for (size_t i = 0; i < regions.size(); ++i) {
        for (const auto& face : scene_.faces) {
            const double w = regions[i].width();
            // Only the centre has to lie inside, so overlapping regions can each report the same
            // face, with its full box. A face with minRegionWidth 0 and maxRegionWidth 0.5 is
            // found in a tile 0.4 wide but missed in a search 1 wide.
            if (regions[i].contains(face.box.center()) && w >= face.minRegionWidth && w <= face.maxRegionWidth)
                results[i].push_back({face.box, face.yaw, face.pitch, 1.0f});
        }
    }
    return results;
}

std::vector<FaceLandmarks> FakeDetectors::landmarks(const VideoFrame&, const std::vector<FaceObservation>& faces) {
    std::lock_guard lock(mutex_);
    landmarkSearches_.push_back(faces);
    std::vector<FaceLandmarks> results;
    if (!scene_.available || scene_.failing) return results;
    for (const auto& asked : faces) {
        const FakeScene::Face* best = nullptr;
        // Starting from zero with a strict comparison means a face must really overlap the asked
        // box, and the earlier face wins a tie.
        double bestOverlap = 0;
        for (const auto& face : scene_.faces) {
            const double overlap = VideoGeometry::intersectionOverUnion(asked.box, face.box);
            // Faces without landmarks are passed over, so a face that overlaps less but has
            // landmarks can be chosen.
            if (face.landmarks && overlap > bestOverlap) {
                best = &face;
                bestOverlap = overlap;
            }
        }
        // An asked face without a match adds nothing, so the results can be fewer than the faces
        // asked and their indices need not line up.
        if (best) {
            FaceLandmarks marks = *best->landmarks;
            // The answer carries the asked box, not the scene's, so a caller can pair it with its
            // question.
            marks.box = asked.box;
            results.push_back(std::move(marks));
        }
    }
    return results;
}

std::vector<BodyPose> FakeDetectors::bodies(const VideoFrame&) {
    std::lock_guard lock(mutex_);
    ++bodySearches_;
    if (!scene_.available || scene_.failing) return {};
    return scene_.bodies;
}

std::vector<QRectF> FakeDetectors::upperBodies(const VideoFrame&) {
    std::lock_guard lock(mutex_);
    ++upperBodySearches_;
    if (!scene_.available || scene_.failing) return {};
    return scene_.upperBodies;
}

std::vector<QRectF> FakeDetectors::upperBodies(const VideoFrame& frame, const std::vector<BodyPose>&) {
    {
        // The lock ends with this block because the overload called next takes the same mutex,
        // which is not recursive. The poses do not affect the answer.
        std::lock_guard lock(mutex_);
        ++upperBodySearchesFromPoses_;
    }
    return upperBodies(frame);
}

std::vector<HandPose> FakeDetectors::hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                           const std::vector<BodyPose>& bodies) {
    {
        std::lock_guard lock(mutex_);
        ++handSearchesFromPoses_;
        // Replaced on each call, unlike the search logs, which grow.
        handSearchPoses_ = bodies;
    }
    return hands(frame, region, maxHands);
}

std::vector<HandPose> FakeDetectors::hands(const VideoFrame&, const QRectF& region, int maxHands) {
    std::lock_guard lock(mutex_);
    handSearches_.push_back(region);
    std::vector<HandPose> results;
    // An empty region also stops here, which keeps the divisions below from dividing by zero.
    if (!scene_.available || scene_.failing || region.width() <= 0 || region.height() <= 0) return results;
    for (const auto& hand : scene_.hands) {
        // Hands are taken in scene order until the limit; a limit of zero or less gives none.
        if (int(results.size()) >= maxHands) break;
        auto wrist = hand.joints.find(HandPose::Joint::wrist);
        // The wrist alone decides whether a hand is found, and a hand without one is skipped.
        if (wrist == hand.joints.end() || !region.contains(wrist->second.p)) continue;
        HandPose local = hand;
        // Joints are rescaled so the region spans 0 to 1: with a region starting at x 0.5 and 0.5
        // wide, a joint at x 0.75 becomes 0.5. A joint outside the region lands below 0 or above
        // 1. The change is made on a copy, leaving the scene in whole-frame coordinates.
        for (auto& [joint, point] : local.joints)
            point.p = {(point.p.x() - region.x()) / region.width(), (point.p.y() - region.y()) / region.height()};
        results.push_back(std::move(local));
    }
    return results;
}

std::optional<FeaturePrint> FakeDetectors::print(const VideoFrame&, const QRectF& crop, bool far) {
    std::lock_guard lock(mutex_);
    printSearches_.push_back({crop, far});
    if (!scene_.available || scene_.failing) return std::nullopt;
    for (const auto& face : scene_.faces) {
        // The first face centred in the crop settles the answer, even if it has no print and a
        // later face has one.
        if (!crop.contains(face.box.center())) continue;
        if (far && face.farPrint) return face.farPrint;
        return face.print;
    }
    return std::nullopt;
}
