// One scene analysis's finding half through the real detectors, as the watcher
// runs it back to back: the face searches of the turn merged, landmarks of the
// faces, and with or without a body-pose search. On camera-sized real frames:
// a room without anyone, one person at the desk, three people. Each runtime the
// build has; OpenCV's own threads at one and at its default (the shipped build's).
//   scene/<runtime>/width:<640 or 1280>/scene:<0 empty, 1 desk, 2 three>/bodies:<0 or 1>/threads:<1, or 0 the default>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/NeuralNet.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/SceneFinder.h"

namespace {

using Runtime = NeuralNet::Runtime;

struct Detectors {
    explicit Detectors(Runtime runtime) : faces(runtime), bodies(runtime) {}
    BlazeFaceDetector faces;
    DlibLandmarkDetector landmarks;
    PoseNetBodyDetector bodies;
    static Detectors& of(Runtime runtime) {
        static std::map<Runtime, std::unique_ptr<Detectors>> loaded;
        auto& d = loaded[runtime];
        if (!d) d = std::make_unique<Detectors>(runtime);
        return *d;
    }
};

std::string scenePhoto(int scene) {
    switch (scene) {
    case 0: return Photos::opencvSample("stuff.jpg");
    case 1: return Photos::astronaut();
    default: return Photos::faceApiSample(1);
    }
}

void analysis(benchmark::State& state, Runtime runtime) {
    // 640 x 480 or 1280 x 720.
    const int width = int(state.range(0)), height = width == 640 ? 480 : 720, scene = int(state.range(1));
    const bool bodies = state.range(2) != 0;
    cv::setNumThreads(state.range(3) == 0 ? -1 : int(state.range(3)));
    auto& d = Detectors::of(runtime);
    const cv::Mat photo = Photos::load(scenePhoto(scene));
    if (photo.empty() || !d.faces.available() || !d.landmarks.available() || !d.bodies.available())
        return state.SkipWithError("models or photos missing");
    // The astronaut's face sits in the upper part of her picture.
    const cv::Point2d centre(0.5, scene == 1 ? 0.3 : 0.5);
    const FramePtr frame = FrameImages::fromBgr(Photos::fitted(photo, cv::Size(width, height), centre));
    SceneFinder finder(d.faces, d.landmarks, d.bodies);
    SceneSearch search;
    SceneContext context;
    context.bodies = bodies;
    double now = 1000;
    // The people in view are followed, as after the first analyses: the one at
    // the desk is the user.
    for (const auto& face : finder.find(*frame, now, context, search).faces)
        context.tracks.push_back({face.observation.box, now, false, scene == 1});
    if (scene == 1) {
        context.youLast = now;
        context.youSeated = true;
    }
    size_t found = 0;
    for (auto _ : state) {
        // Analyses 0.05 s apart, or far enough apart that each searches body poses.
        now += bodies ? 0.34 : 0.05;
        for (auto& track : context.tracks) track.lastSeen = now;
        if (context.youLast) context.youLast = now;
        found = finder.find(*frame, now, context, search).faces.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["faces"] = double(found);
    cv::setNumThreads(-1);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (Runtime r : {Runtime::onnxRuntime, Runtime::openCv}) {
        if (!NeuralNet::builtIn(r)) continue;
        auto* b = benchmark::RegisterBenchmark((std::string("scene/") + NeuralNet::name(r)).c_str(), analysis, r);
        b->ArgNames({"width", "scene", "bodies", "threads"})
            ->ArgsProduct({{640, 1280}, {0, 1, 2}, {0, 1}, {1, 0}})
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
