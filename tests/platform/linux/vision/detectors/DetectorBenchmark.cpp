// One scene analysis's detector work on a real group photo scaled to camera sizes:
// the whole frame, two tiles, one far tile and three zoomed crops in one batch,
// landmarks of three faces (upright, and tilted far), one body-pose pass and one
// print; and each model's run alone. Every neural step runs on each runtime the
// build has, side by side (name/onnxruntime, name/opencv), on one thread, as the
// analysis queue would.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/nets/ModelFiles.h"
#include "platform/linux/vision/nets/NeuralNet.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace {

using Runtime = NeuralNet::Runtime;

struct Setup {
    // Members are built in the order they are declared, whatever this list says: landmarks has to
    // stay declared above printer, which takes it here.
    explicit Setup(Runtime runtime) : faces(runtime), bodies(runtime), printer(landmarks, runtime), hands(runtime) {}
    std::shared_ptr<DlibLandmarkDetector> landmarks = std::make_shared<DlibLandmarkDetector>();
    BlazeFaceDetector faces;
    PoseNetBodyDetector bodies;
    FaceRecognitionPrinter printer;
    MediaPipeHandDetector hands;
    // Builds a runtime's detectors on first use and keeps them until the program ends, so repeated
    // calls of a benchmark function don't load the models again. The map has no lock and expects
    // calls from one thread.
    static Setup& of(Runtime runtime) {
        static std::map<Runtime, std::unique_ptr<Setup>> setups;
        auto& setup = setups[runtime];
        if (!setup) setup = std::make_unique<Setup>(runtime);
        return *setup;
    }
};

// Stretches the photo to exactly width by height, without keeping its proportions. Returns null
// when the photo can't be loaded, so callers test the frame before they dereference it.
FramePtr frameOf(int sample, int width, int height) {
    cv::Mat picture = Photos::load(Photos::faceApiSample(sample));
    if (picture.empty()) return nullptr;
    cv::Mat sized;
    cv::resize(picture, sized, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return FrameImages::fromBgr(sized);
}

// Fractions of the frame as x, y, width, height. The whole frame has to stay first, because
// analysis() takes its faces from results[0]. The two tiles after it overlap between x = 0.45 and
// 0.55.
const std::vector<QRectF> kRegions = {
    {0, 0, 1, 1},
    {0, 0.35, 0.55, 0.65},
    {0.45, 0.35, 0.55, 0.65},
    {0.296, 0.36, 0.26, 0.38},
    {0.05, 0.4, 0.2, 0.3},
    {0.55, 0.5, 0.15, 0.2},
    {0.7, 0.5, 0.15, 0.2},
};

struct Model {
    const char* name;
    const char* file;
    int side;
    // A scale of 1 / 127.5 with mean 127.5 maps bytes 0 to 255 onto -1 to 1; 1 / 255 with mean 0
    // maps them onto 0 to 1.
    float scale, mean;
    std::vector<std::string> outputs;
};

const std::vector<Model> kModels = {
    {"faces", "blazeface-back.onnx", 256, 1 / 127.5f, 127.5f, {}},
    {"bodyPose", "posenet.onnx", 385, 1 / 127.5f, 127.5f, {}},
    {"handJoints", "handlandmark-lite.onnx", 224, 1 / 255.f, 0, {"Identity", "Identity_1"}},
    {"palms", "handdetect.onnx", 256, 1 / 127.5f, 127.5f, {}},
    {"facePrint", "faceres.onnx", 192, 1, 0, {}},
    {"faceMesh", "facemesh.onnx", 192, 1 / 255.f, 0, {}},
    {"iris", "iris.onnx", 64, 1 / 255.f, 0, {}},
};

// One model's run alone, on the group photo squeezed into its input.
void model(benchmark::State& state, const Model& m, Runtime runtime) {
    cv::setNumThreads(1);
    auto net = NeuralNet::load(ModelFiles::path(m.file), runtime, 3, m.side, m.side, m.outputs);
    const cv::Mat picture = Photos::load(Photos::faceApiSample(6));
    // Covers both a model that did not load and a photo that did not, before either is used.
    if (!net || picture.empty()) return state.SkipWithError("model or photo missing");
    cv::Mat input;
    cv::resize(picture, input, cv::Size(m.side, m.side), 0, 0, cv::INTER_AREA);
    // The input is set once, ahead of the timed loop, so the figure is for run() alone and leaves
    // out resizing and conversion.
    net->setImage(input, m.scale, m.mean);
    for (auto _ : state) benchmark::DoNotOptimize(net->run());
}

void faces(benchmark::State& state, Runtime runtime) {
    cv::setNumThreads(1);
    // Loading happens here, before the loop over state starts the clock.
    auto& s = Setup::of(runtime);
    // The two ranges are the width and height that sized() registers.
    const FramePtr frame = frameOf(6, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.faces.available()) return state.SkipWithError("models or photo missing");
    for (auto _ : state) benchmark::DoNotOptimize(s.faces.faces(*frame, kRegions));
}

// The faces as found, or as if tilted `roll` degrees: each is then fitted on a
// copy turned upright.
void landmarks(benchmark::State& state, std::optional<double> roll) {
    cv::setNumThreads(1);
    // The finder only supplies the boxes here and is not timed, so whichever runtime is fastest
    // will do.
    auto& s = Setup::of(NeuralNet::fastest());
    const FramePtr frame = frameOf(6, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.landmarks->available()) return state.SkipWithError("models or photo missing");
    // One region is asked for, so [0] holds that region's faces.
    auto found = s.faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    // The min lets resize only shrink the list: with two faces found it stays at two rather than
    // gaining an empty third.
    found.resize(std::min<size_t>(found.size(), 3));
    if (roll)
        for (auto& face : found) face.roll = roll;
    for (auto _ : state) benchmark::DoNotOptimize(s.landmarks->landmarks(*frame, found));
}

void bodyPose(benchmark::State& state, Runtime runtime) {
    cv::setNumThreads(1);
    auto& s = Setup::of(runtime);
    const FramePtr frame = frameOf(6, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.bodies.available()) return state.SkipWithError("models or photo missing");
    for (auto _ : state) benchmark::DoNotOptimize(s.bodies.bodies(*frame));
}

void print(benchmark::State& state, Runtime runtime) {
    cv::setNumThreads(1);
    auto& s = Setup::of(runtime);
    const FramePtr frame = frameOf(6, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.printer.available()) return state.SkipWithError("models or photo missing");
    const auto found = s.faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    // A print needs a box to crop, so a frame without a face ends the benchmark with an error
    // instead of timing nothing.
    if (found.empty()) return state.SkipWithError("no face");
    const QRectF box = found[0].box;
    // Widens the box by 5% of its size on each side: x = 0.40 with width 0.20 becomes x = 0.39
    // with width 0.22, ending at 0.61.
    const QRectF crop(box.x() - 0.05 * box.width(), box.y() - 0.05 * box.height(), box.width() * 1.1, box.height() * 1.1);
    for (auto _ : state) benchmark::DoNotOptimize(s.printer.print(*frame, crop, false));
}

// Hands on a photo with two visible hands: the body pose plus one model run per wrist.
void hands(benchmark::State& state, Runtime runtime) {
    cv::setNumThreads(1);
    auto& s = Setup::of(runtime);
    const FramePtr frame = frameOf(2, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.hands.available()) return state.SkipWithError("models or photo missing");
    for (auto _ : state) benchmark::DoNotOptimize(s.hands.hands(*frame, QRectF(0, 0, 1, 1), 4));
}

void analysis(benchmark::State& state, Runtime runtime) {
    cv::setNumThreads(1);
    auto& s = Setup::of(runtime);
    const FramePtr frame = frameOf(6, int(state.range(0)), int(state.range(1)));
    if (!frame || !s.faces.available() || !s.bodies.available() || !s.printer.available())
        return state.SkipWithError("models or photo missing");
    // The steps run one after another inside the timed loop, each fed by what the finder returned
    // in that same pass, so the figure is their sum.
    for (auto _ : state) {
        const auto results = s.faces.faces(*frame, kRegions);
        // A copy, since results is const and the list is cut to three faces.
        std::vector<FaceObservation> found = results[0];
        found.resize(std::min<size_t>(found.size(), 3));
        benchmark::DoNotOptimize(s.landmarks->landmarks(*frame, found));
        benchmark::DoNotOptimize(s.bodies.bodies(*frame));
        // Without a face the print is left out, and that pass times less work.
        if (!found.empty()) benchmark::DoNotOptimize(s.printer.print(*frame, found[0].box, false));
    }
}

// Reports only the aggregates of five repetitions, in milliseconds. Returns the benchmark so that
// calls can be chained.
benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Each Args call adds a separate run, read back as state.range(0) and state.range(1).
benchmark::internal::Benchmark* sized(benchmark::internal::Benchmark* b) {
    return repeated(b->Args({640, 480})->Args({1280, 720}));
}

// Keeps a fixed order, so that the runtimes of one step are registered next to each other.
std::vector<Runtime> builtIn() {
    std::vector<Runtime> runtimes;
    for (Runtime r : {Runtime::onnxRuntime, Runtime::openCv})
        if (NeuralNet::builtIn(r)) runtimes.push_back(r);
    return runtimes;
}

std::string named(const std::string& name, Runtime runtime) { return name + "/" + NeuralNet::name(runtime); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the library's own options; whatever is left is unknown and
    // ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const auto& m : kModels)
        for (Runtime r : builtIn())
            repeated(benchmark::RegisterBenchmark(named(std::string("model/") + m.name, r).c_str(), model, m, r));
    using Step = void (*)(benchmark::State&, Runtime);
    // The first pair spells out its type because the bare braces after it give the compiler
    // nothing to deduce from.
    for (const auto& [name, step] : {std::pair<const char*, Step>{"faces", faces}, {"bodyPose", bodyPose},
                                     {"print", print}, {"hands", hands}, {"analysis", analysis}})
        for (Runtime r : builtIn()) sized(benchmark::RegisterBenchmark(named(name, r).c_str(), step, r));
    // Registered apart from the steps above: its extra argument is a roll, not a runtime. With
    // nullopt the faces keep the roll the finder gave them.
    sized(benchmark::RegisterBenchmark("landmarks", landmarks, std::nullopt));
    // Every face gets a roll of 40 degrees, whatever its real tilt.
    sized(benchmark::RegisterBenchmark("landmarksTilted", landmarks, 40.0));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
