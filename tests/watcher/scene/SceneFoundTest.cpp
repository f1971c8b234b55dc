/*
 * Checks how the faces of several searches become one list and how landmarks are tied to them.
 * merge adds the faces of one search and drops those already listed. Once landmarks is filled,
 * attachLandmarks stores in each face the index of its best match, and landmarksOf turns that
 * index into a pointer, or null for -1.
 */
#include "watcher/scene/SceneFound.h"

#include <gtest/gtest.h>

namespace {

FaceObservation face(QRectF box) { return {box, std::nullopt, std::nullopt, 1.0f}; }

FaceLandmarks marksAt(QRectF box)
{
    FaceLandmarks marks;
    marks.box = box;
    return marks;
}

} // namespace

TEST(SceneFound, ALaterSearchAddsOnlyFacesNotFoundYet)
{
    const QRectF known(0.40, 0.40, 0.20, 0.20);
    struct Case {
        const char* what;
        QRectF candidate;
        bool added;
    };
    // Either test alone makes a candidate a repeat. The small box covers only 0.04 of the known
    // one, yet its centre (0.57, 0.57) lies inside; the large box is caught the other way round,
    // by the known centre (0.5, 0.5).
    const Case cases[] = {
        {"the same face again", known, false},
        {"overlapping by more than a quarter, centres outside each other", QRectF(0.51, 0.40, 0.20, 0.20),
         false},  // IoU 0.29
        {"overlapping by a quarter or less, centres outside each other",
         QRectF(0.51, 0.51, 0.20, 0.20), true},  // IoU 0.09, centre (0.61, 0.61) outside
        {"a small face whose centre lies in the known box", QRectF(0.55, 0.55, 0.04, 0.04), false},
        {"a large box holding the known face's centre", QRectF(0.0, 0.0, 0.9, 0.9), false},
        {"a face elsewhere", QRectF(0.05, 0.05, 0.1, 0.1), true},
    };
    for (const auto& c : cases) {
        SceneFound found;
        found.merge({face(known)});
        found.merge({face(c.candidate)});
        EXPECT_EQ(found.faces.size(), c.added ? 2u : 1u) << c.what;
        // The box found first stays; a repeat does not replace or shift it.
        EXPECT_EQ(found.faces[0].observation.box, known) << c.what;
    }
}

TEST(SceneFound, FacesAddedEarlierTakePartInTheTestForLaterOnes)
{
    SceneFound found;
    found.merge({});  // the whole frame found nothing
    found.merge({face(QRectF(0.1, 0.1, 0.1, 0.1)), face(QRectF(0.12, 0.12, 0.1, 0.1))});  // one tile: the second is the first
    found.merge({face(QRectF(0.6, 0.6, 0.1, 0.1))});
    // The first repeats the face at 0.6 from the previous call, the second is new, so three of the
    // five faces remain, in order of arrival.
    found.merge({face(QRectF(0.61, 0.6, 0.1, 0.1)), face(QRectF(0.3, 0.6, 0.05, 0.05))});
    ASSERT_EQ(found.faces.size(), 3u);
    EXPECT_EQ(found.faces[0].observation.box, QRectF(0.1, 0.1, 0.1, 0.1));
    EXPECT_EQ(found.faces[1].observation.box, QRectF(0.6, 0.6, 0.1, 0.1));
    EXPECT_EQ(found.faces[2].observation.box, QRectF(0.3, 0.6, 0.05, 0.05));
}

TEST(SceneFound, EachFaceTakesTheLandmarksThatOverlapItMost)
{
    SceneFound found;
    found.merge({face(QRectF(0.1, 0.1, 0.2, 0.2)), face(QRectF(0.5, 0.5, 0.2, 0.2)), face(QRectF(0.8, 0.1, 0.1, 0.1))});
    found.landmarks = {
        marksAt(QRectF(0.45, 0.45, 0.2, 0.2)),  // overlaps the second by 0.15 x 0.15
        marksAt(QRectF(0.15, 0.15, 0.2, 0.2)),  // the first, 0.15 x 0.15
        marksAt(QRectF(0.5, 0.5, 0.2, 0.2)),    // the second exactly
        marksAt(QRectF(0.0, 0.0, 0.15, 0.25)),  // the first, 0.05 x 0.15
    };
    found.attachLandmarks();
    EXPECT_EQ(found.faces[0].landmarks, 1);
    EXPECT_EQ(found.faces[1].landmarks, 2);
    EXPECT_EQ(found.faces[2].landmarks, -1) << "no result overlaps it: it has none";
    EXPECT_EQ(found.landmarksOf(found.faces[1]), &found.landmarks[2]);
    EXPECT_EQ(found.landmarksOf(found.faces[2]), nullptr);

    // Attaching again must reset the old index 1, which would otherwise point past the end of the
    // emptied list.
    found.landmarks.clear();
    found.attachLandmarks();
    EXPECT_EQ(found.faces[0].landmarks, -1);

    // The first of equal overlaps.
    SceneFound even;
    // Quarters and halves are exact in binary, so both overlaps are exactly 0.25 x 0.5 and
    // rounding cannot break the tie.
    even.merge({face(QRectF(0.25, 0.25, 0.5, 0.5))});
    even.landmarks = {marksAt(QRectF(0.0, 0.25, 0.5, 0.5)), marksAt(QRectF(0.5, 0.25, 0.5, 0.5))};
    even.attachLandmarks();
    EXPECT_EQ(even.faces[0].landmarks, 0);
}
