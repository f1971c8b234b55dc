#pragma once

#include "platform/vision/BodyPose.h"
#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "watcher/scene/BodyHead.h"

#include <QRectF>

#include <vector>

// What one scene analysis found in a frame, in whole-frame video coordinates
// (landmarks in picture pixels): the faces with their landmarks, the heads
// that only body pose saw, and the upper bodies. Kept and refilled by the
// finder, so its lists keep their memory from one analysis to the next.
struct SceneFound {
    struct Face {
        FaceObservation observation;
        // Index into `landmarks`; -1 when the landmark search placed none.
        int landmarks = -1;
    };

    // The merged faces: the whole-frame search's first, then each further
    // search's new ones in search order.
    std::vector<Face> faces;
    // As the landmark search gave them.
    std::vector<FaceLandmarks> landmarks;
    // Heads by body pose that are no face already found, in the poses' order.
    std::vector<BodyHead> heads;
    // Upper bodies, when their search ran in this analysis.
    std::vector<QRectF> people;
    // The poses of this analysis's body-pose search (empty when none ran), for
    // others that want the same joints, such as the hand search.
    std::vector<BodyPose> bodies;
    bool bodiesSearched = false;
    bool peopleSearched = false;

    void clear();

    const FaceLandmarks* landmarksOf(const Face& face) const
    {
        return face.landmarks >= 0 && size_t(face.landmarks) < landmarks.size() ? &landmarks[size_t(face.landmarks)]
                                                                                : nullptr;
    }

    // Two boxes of one face: they overlap by more than a quarter (intersection
    // over union), or either holds the other's centre.
    static bool sameFace(const QRectF& a, const QRectF& b);

    // Adds the faces of one more search that are no face already found, in
    // their order; each added face takes part in the test of the next.
    void merge(const std::vector<FaceObservation>& search);

    // Gives each face the landmark result that overlaps its box the most (the
    // first of equal overlaps); a face that no result overlaps has none.
    void attachLandmarks();
};
