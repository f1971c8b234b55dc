/*
 * Hands out one set of detectors per runtime, built on first request and kept until the program
 * ends, and remembers which runtime is under test. All sets share one landmark detector.
 */
#include "platform/linux/vision/detectors/DetectorModels.h"

#include <map>

namespace {

NeuralNet::Runtime testedRuntime = NeuralNet::fastest();

// The landmark model has no runtime to choose: one for every set of models.
std::shared_ptr<DlibLandmarkDetector> sharedLandmarks() {
    static const auto landmarks = std::make_shared<DlibLandmarkDetector>();
    return landmarks;
}

}  // namespace

DetectorModels::DetectorModels(NeuralNet::Runtime runtime)
    : landmarks(sharedLandmarks()), faces(runtime), bodies(runtime), printer(landmarks, runtime), hands(runtime) {}

NeuralNet::Runtime DetectorModels::tested() { return testedRuntime; }

void DetectorModels::setTested(NeuralNet::Runtime runtime) { testedRuntime = runtime; }

DetectorModels& DetectorModels::of(NeuralNet::Runtime runtime) {
    static std::map<NeuralNet::Runtime, std::unique_ptr<DetectorModels>> loaded;
    // The map holds pointers, so references handed out earlier stay valid when another runtime is
    // added.
    auto& models = loaded[runtime];
    if (!models) models = std::make_unique<DetectorModels>(runtime);
    return *models;
}
