#pragma once

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"

#include <memory>

// The real detectors the application watches with, loaded once at launch from
// the installed models, on the fastest runtime this build has. The face printer
// shares the landmark model rather than loading it twice.
struct VisionDetectors {
    BlazeFaceDetector faces;
    std::shared_ptr<DlibLandmarkDetector> landmarks = std::make_shared<DlibLandmarkDetector>();
    PoseNetBodyDetector bodies;
    MediaPipeHandDetector hands;
    FaceRecognitionPrinter printer{landmarks};
};
