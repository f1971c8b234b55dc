#pragma once

#include <vector>

#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "platform/camera/VideoFrame.h"

// Locates eyes, pupils and nose of faces already found.
class LandmarkDetector {
public:
    virtual ~LandmarkDetector() = default;
    virtual bool available() const = 0;

    // One result per face it could place, in the order of `faces`; empty on failure. Never throws.
    virtual std::vector<FaceLandmarks> landmarks(const VideoFrame& frame,
                                                 const std::vector<FaceObservation>& faces) = 0;

    // The eyes and pupils, for the per-frame check: the other points may be left
    // out where that is cheaper. The full landmarks unless a detector knows better.
    virtual std::vector<FaceLandmarks> eyeLandmarks(const VideoFrame& frame, const std::vector<FaceObservation>& faces)
    {
        return landmarks(frame, faces);
    }
};
