#pragma once

#include <optional>
#include <vector>

#include <QRectF>

#include "platform/vision/BodyPose.h"
#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FeaturePrint.h"
#include "platform/vision/HandPose.h"

// What the fake detectors see, whatever frame they are given. Everything is in
// whole-frame coordinates (video coordinates; landmarks in picture pixels).
struct FakeScene {
    struct Face {
        QRectF box;
        std::optional<double> yaw;
        std::optional<double> pitch;
        std::optional<FaceLandmarks> landmarks;
        std::optional<FeaturePrint> print;
        std::optional<FeaturePrint> farPrint;  // the far print; `print` when absent
        // Searches of a region narrower than this (video units) miss the face: a
        // small face is only found in tiles and crops.
        double minRegionWidth = 0;
        double maxRegionWidth = 1;
    };
    std::vector<Face> faces;
    std::vector<BodyPose> bodies;
    std::vector<QRectF> upperBodies;
    std::vector<HandPose> hands;  // joints in whole-frame video coordinates
    bool available = true;
    bool failing = false;  // every call answers empty
};
