// One scene analysis's detector work on a real group photo scaled to camera sizes:
// the whole frame, two tiles, one far tile and three zoomed crops in one batch,
// landmarks of three faces, one body-pose pass and one print. OpenCV runs on one
// thread, as the analysis queue would.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/detectors/Photos.h"
#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/MediaPipeHandDetector.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"

namespace {

struct Setup {
    BlazeFaceDetector faces;
    std::shared_ptr<DlibLandmarkDetector> landmarks = std::make_shared<DlibLandmarkDetector>();
    PoseNetBodyDetector bodies;
    FaceRecognitionPrinter printer{landmarks};
    MediaPipeHandDetector hands;
    static Setup& get() {
        static Setup setup;
        return setup;
    }
};

FramePtr frameOf(int width, int height) {
    cv::Mat picture = Photos::load(Photos::faceApiSample(6));
    if (picture.empty()) return nullptr;
    cv::Mat sized;
    cv::resize(picture, sized, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return FrameImages::fromBgr(sized);
}

const std::vector<QRectF> kRegions = {
    {0, 0, 1, 1},
    {0, 0.35, 0.55, 0.65},
    {0.45, 0.35, 0.55, 0.65},
    {0.296, 0.36, 0.26, 0.38},
    {0.05, 0.4, 0.2, 0.3},
    {0.55, 0.5, 0.15, 0.2},
    {0.7, 0.5, 0.15, 0.2},
};

void faces(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    const FramePtr frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (!frame || !s.faces.available()) return state.SkipWithError("models or photo missing");
    for (auto _ : state) benchmark::DoNotOptimize(s.faces.faces(*frame, kRegions));
}

void landmarks(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    const FramePtr frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (!frame || !s.landmarks->available()) return state.SkipWithError("models or photo missing");
    auto found = s.faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    found.resize(std::min<size_t>(found.size(), 3));
    for (auto _ : state) benchmark::DoNotOptimize(s.landmarks->landmarks(*frame, found));
}

void bodyPose(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    const FramePtr frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (!frame || !s.bodies.available()) return state.SkipWithError("models or photo missing");
    for (auto _ : state) benchmark::DoNotOptimize(s.bodies.bodies(*frame));
}

void print(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    const FramePtr frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (!frame || !s.printer.available()) return state.SkipWithError("models or photo missing");
    const auto found = s.faces.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    if (found.empty()) return state.SkipWithError("no face");
    const QRectF box = found[0].box;
    const QRectF crop(box.x() - 0.05 * box.width(), box.y() - 0.05 * box.height(), box.width() * 1.1, box.height() * 1.1);
    for (auto _ : state) benchmark::DoNotOptimize(s.printer.print(*frame, crop, false));
}

// Hands on a photo with two visible hands: the body pose plus one model run per wrist.
void hands(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    cv::Mat picture = Photos::load(Photos::faceApiSample(2));
    if (picture.empty() || !s.hands.available()) return state.SkipWithError("models or photo missing");
    cv::resize(picture, picture, cv::Size(int(state.range(0)), int(state.range(1))), 0, 0, cv::INTER_AREA);
    const FramePtr frame = FrameImages::fromBgr(picture);
    for (auto _ : state) benchmark::DoNotOptimize(s.hands.hands(*frame, QRectF(0, 0, 1, 1), 4));
}

void analysis(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& s = Setup::get();
    const FramePtr frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (!frame || !s.faces.available() || !s.bodies.available() || !s.printer.available())
        return state.SkipWithError("models or photo missing");
    for (auto _ : state) {
        const auto results = s.faces.faces(*frame, kRegions);
        std::vector<FaceObservation> found = results[0];
        found.resize(std::min<size_t>(found.size(), 3));
        benchmark::DoNotOptimize(s.landmarks->landmarks(*frame, found));
        benchmark::DoNotOptimize(s.bodies.bodies(*frame));
        if (!found.empty()) benchmark::DoNotOptimize(s.printer.print(*frame, found[0].box, false));
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(faces)->Apply(sizes);
BENCHMARK(landmarks)->Apply(sizes);
BENCHMARK(bodyPose)->Apply(sizes);
BENCHMARK(print)->Apply(sizes);
BENCHMARK(hands)->Apply(sizes);
BENCHMARK(analysis)->Apply(sizes);
BENCHMARK_MAIN();
