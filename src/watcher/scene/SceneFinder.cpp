/*
 * Runs the detectors over one frame and gathers their results in a single reused SceneFound. Faces
 * come first, because landmarks are sought for the merged faces and a body-pose head is kept only
 * when it matches none of them. Upper bodies come last, so that they can use the poses of the same
 * analysis. SceneSearch decides which regions are searched and whether the two body searches run.
 */
#include "watcher/scene/SceneFinder.h"

#include "platform/vision/BodyDetector.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/LandmarkDetector.h"
#include "platform/camera/VideoFrame.h"

#include <QStringList>

SceneFinder::SceneFinder(FaceDetector& faces, LandmarkDetector& landmarks, BodyDetector& bodies)
    : faces_(faces), landmarks_(landmarks), bodies_(bodies)
{
}

QString SceneFinder::unavailable() const
{
    QStringList missing;
    if (!faces_.available())
        missing << "faces";
    if (!landmarks_.available())
        missing << "eyes";
    if (!bodies_.available())
        missing << "bodies";
    if (missing.isEmpty())
        return {};
    return "detectors unavailable (their models are missing): " + missing.join(", ");
}

bool SceneFinder::isYou(const QRectF& box, const SceneContext& context)
{
    // The user is recognised by place alone: the new box is compared with where the tracks last
    // saw them.
    for (const auto& track : context.tracks)
        if (track.you && SceneFound::sameFace(track.box, box))
            return true;
    return false;
}

const SceneFound& SceneFinder::find(const VideoFrame& frame, double now, const SceneContext& context,
                                    SceneSearch& search)
{
    found_.clear();
    // `focal_` starts at 0, so the first positive focal length is passed on, and later ones only
    // when they change. Zero, negative or NaN leaves the detector's last setting.
    if (context.focal != focal_ && context.focal > 0) {
        focal_ = context.focal;
        faces_.setFocalLength(focal_);
    }

    search.planFaces(context, now, regions_);
    const auto results = faces_.faces(frame, regions_);
    for (const auto& result : results)
        found_.merge(result);

    if (!found_.faces.empty()) {
        observations_.clear();
        for (const auto& face : found_.faces) {
            observations_.push_back(face.observation);
            // This must be set before the landmark call, which takes the observations as its
            // input.
            observations_.back().lookJudged = !isYou(face.observation.box, context);
        }
        found_.landmarks = landmarks_.landmarks(frame, observations_);
        found_.attachLandmarks();
    }

    if (search.bodyPoseDue(context, now)) {
        // Set even when no body is found, so an empty list can be told from a search that did not
        // run.
        found_.bodiesSearched = true;
        found_.bodies = bodies_.bodies(frame);
        for (const auto& body : found_.bodies) {
            const auto head = BodyHead::of(body, frame.aspect());
            if (!head)
                continue;
            bool isFace = false;
            for (const auto& face : found_.faces)
                isFace = isFace || head->isAt(face.observation.box);
            if (!isFace)
                found_.heads.push_back(*head);
        }
    }

    if (search.upperBodiesDue(context, now)) {
        // Without a pose search in this analysis `bodies` is empty only because nobody looked, so
        // the call without poses is used instead.
        found_.peopleSearched = true;
        // The poses of this analysis serve both: the model runs once.
        found_.people = found_.bodiesSearched ? bodies_.upperBodies(frame, found_.bodies) : bodies_.upperBodies(frame);
    }
    return found_;
}
