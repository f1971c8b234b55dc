#pragma once

#include <mutex>
#include <vector>

#include "platform/vision/BodyDetector.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/FacePrinter.h"
#include "platform/vision/HandDetector.h"
#include "platform/vision/LandmarkDetector.h"
#include "platform/fake/vision/FakeScene.h"

// Every detector, answering from a scripted scene and recording what it was asked.
// A face is found by a search when its box's centre lies in the searched region and
// the region's width is within the face's limits.
class FakeDetectors final : public FaceDetector,
                            public LandmarkDetector,
                            public BodyDetector,
                            public HandDetector,
                            public FacePrinter {
public:
    explicit FakeDetectors(FakeScene scene = {}) : scene_(std::move(scene)) {}

    void setScene(FakeScene scene);
    FakeScene scene() const;

    // What was asked so far: every face-search batch's regions, the faces given to the
    // landmark search, the hand regions, the print crops (and whether far), the body calls.
    std::vector<std::vector<QRectF>> faceSearches() const;
    std::vector<std::vector<FaceObservation>> landmarkSearches() const;
    std::vector<QRectF> handSearches() const;
    std::vector<std::pair<QRectF, bool>> printSearches() const;
    int bodySearches() const;
    int upperBodySearches() const;
    // Upper-body and hand searches that were given poses already found.
    int upperBodySearchesFromPoses() const;
    int handSearchesFromPoses() const;
    // The poses the last such hand search was given.
    std::vector<BodyPose> handSearchPoses() const;
    // The focal length the face searches were last told.
    double focalLength() const;

    bool available() const override;
    std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                    const std::vector<QRectF>& regions) override;
    std::vector<FaceLandmarks> landmarks(const VideoFrame& frame,
                                         const std::vector<FaceObservation>& faces) override;
    std::vector<BodyPose> bodies(const VideoFrame& frame) override;
    void setFocalLength(double pictureWidths) override;
    std::vector<QRectF> upperBodies(const VideoFrame& frame) override;
    std::vector<QRectF> upperBodies(const VideoFrame& frame, const std::vector<BodyPose>& found) override;
    std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands) override;
    std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                const std::vector<BodyPose>& bodies) override;
    int revision() const override { return 1; }
    std::optional<FeaturePrint> print(const VideoFrame& frame, const QRectF& crop, bool far) override;

private:
    mutable std::mutex mutex_;
    FakeScene scene_;
    std::vector<std::vector<QRectF>> faceSearches_;
    std::vector<std::vector<FaceObservation>> landmarkSearches_;
    std::vector<QRectF> handSearches_;
    std::vector<std::pair<QRectF, bool>> printSearches_;
    int bodySearches_ = 0;
    int upperBodySearches_ = 0;
    int upperBodySearchesFromPoses_ = 0;
    int handSearchesFromPoses_ = 0;
    std::vector<BodyPose> handSearchPoses_;
    double focal_ = 0.714;
};
