/*
 * Merges the faces of overlapping searches into one list and links each to its landmarks by box
 * overlap. The links are indices into `landmarks`, so attachLandmarks must run again whenever
 * either list changes.
 */
#include "watcher/scene/SceneFound.h"

#include "platform/camera/VideoGeometry.h"

void SceneFound::clear()
{
    faces.clear();
    landmarks.clear();
    heads.clear();
    people.clear();
    bodies.clear();
    bodiesSearched = false;
    peopleSearched = false;
}

bool SceneFound::sameFace(const QRectF& a, const QRectF& b)
{
    // The centre tests catch boxes of very different size: a 0.1 square inside a 0.3 square
    // overlaps by only 0.11, yet its centre lies within.
    return VideoGeometry::intersectionOverUnion(a, b) > 0.25 || a.contains(b.center()) || b.contains(a.center());
}

void SceneFound::merge(const std::vector<FaceObservation>& search)
{
    for (const auto& candidate : search) {
        bool known = false;
        for (const auto& face : faces)
            known = known || sameFace(face.observation.box, candidate.box);
        if (!known)
            faces.push_back({candidate, -1});
    }
}

void SceneFound::attachLandmarks()
{
    for (auto& face : faces) {
        face.landmarks = -1;
        double best = 0;
        for (size_t i = 0; i < landmarks.size(); ++i) {
            const QRectF overlap = face.observation.box.intersected(landmarks[i].box);
            const double area = overlap.width() * overlap.height();
            // Boxes that do not meet have area 0 and never pass, which leaves -1.
            if (area > best) {
                best = area;
                face.landmarks = int(i);
            }
        }
    }
}
