#pragma once

#include <memory>

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/nets/NeuralNet.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"

// The real detectors on one runtime, loaded once for the whole test program.
struct DetectorModels {
    explicit DetectorModels(NeuralNet::Runtime runtime);

    std::shared_ptr<DlibLandmarkDetector> landmarks;
    BlazeFaceDetector faces;
    PoseNetBodyDetector bodies;
    FaceRecognitionPrinter printer;
    MediaPipeHandDetector hands;

    // The runtime the program tests (its --runtime option).
    static NeuralNet::Runtime tested();
    static void setTested(NeuralNet::Runtime runtime);
    // The models on the tested runtime, or on another one.
    static DetectorModels& get() { return of(tested()); }
    static DetectorModels& of(NeuralNet::Runtime runtime);
};
