// The per-frame gesture checks at 1280 x 720 on one thread, as the frame
// queue runs them while the user sits at the desk: the quick eye check (the
// landmarks of the user's face box, the face measure, the wink decision) and
// the hand check (the hand search over the whole picture and the sign
// decision, also on the poses the analysis found; on a group photo, and on the
// user at the desk with and without a raised palm), each also step by step;
// and the covered-camera check of every analysis. For real numbers build in Release and pin it to one core:
//   cmake --build build/release --target gestures_benchmark
//   taskset -c 2 build/release/tests/gestures_benchmark
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/hands/MediaPipeHandDetector.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"
#include "platform/linux/vision/detectors/hands/HandPhotos.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/LumaView.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/FrameGestures.h"
#include "watcher/gestures/CoverCheck.h"
#include "watcher/gestures/CoverState.h"
#include "watcher/gestures/FrameGestureState.h"
#include "watcher/gestures/GestureShare.h"
#include "watcher/gestures/hands/HandSigns.h"
#include "watcher/gestures/hands/QuickHands.h"
#include "watcher/gestures/WinkDetector.h"

#include <optional>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The astronaut at the desk: her portrait scaled to the frame's height in the
// middle of a 1280 x 720 picture (a face some 180 pixels wide).
FramePtr deskFrame()
{
    const cv::Mat picture = HandPhotos::atTheDesk();
    return picture.empty() ? nullptr : FrameImages::fromBgr(picture);
}

// A group photo with hands in view, at camera size.
FramePtr handsFrame()
{
    const cv::Mat photo = Photos::load(Photos::faceApiSample(2));
    if (photo.empty())
        return nullptr;
    cv::Mat sized;
    cv::resize(photo, sized, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_AREA);
    return FrameImages::fromBgr(sized);
}

struct Desk {
    FramePtr frame = deskFrame();
    DlibLandmarkDetector landmarks;
    std::optional<FaceObservation> face;

    Desk()
    {
        if (!frame)
            return;
        BlazeFaceDetector faces;
        const auto found = faces.faces(*frame, {QRectF(0, 0, 1, 1)});
        if (!found.empty() && !found[0].empty())
            face = found[0][0];
    }
    bool ready() const { return frame && face && landmarks.available(); }
    static Desk& shared()
    {
        static Desk desk;
        return desk;
    }
};

// The measure's eyes, with the head pose the face search gave.
EyeReading readingOf(const WatchMeasure& m, const FaceObservation& face)
{
    EyeReading reading = FrameGestures::eyeReading(m);
    reading.yaw = face.yaw;
    reading.pitch = face.pitch;
    return reading;
}

// The whole quick eye check of one frame.
void quickEyes(benchmark::State& state)
{
    cv::setNumThreads(1);
    Desk& desk = Desk::shared();
    if (!desk.ready())
        return state.SkipWithError("models or photo missing");
    FrameGestureState gestures;
    GestureShare share;
    share.seated = true;
    const std::vector<FaceObservation> faces = {*desk.face};
    double now = 100;
    for (auto _ : state) {
        const auto marks = desk.landmarks.eyeLandmarks(*desk.frame, faces);
        if (marks.empty())
            return state.SkipWithError("no landmarks");
        const WatchMeasure m = WatchMeasure::measure(faces[0], &marks[0], LumaView::of(*desk.frame));
        benchmark::DoNotOptimize(WinkDetector::checkWink(gestures, readingOf(m, faces[0]), share, now));
        now += 1 / 30.0;
    }
}

void eyeLandmarks(benchmark::State& state)
{
    cv::setNumThreads(1);
    Desk& desk = Desk::shared();
    if (!desk.ready())
        return state.SkipWithError("models or photo missing");
    const std::vector<FaceObservation> faces = {*desk.face};
    for (auto _ : state)
        benchmark::DoNotOptimize(desk.landmarks.landmarks(*desk.frame, faces));
}

void eyeMeasure(benchmark::State& state)
{
    Desk& desk = Desk::shared();
    if (!desk.ready())
        return state.SkipWithError("models or photo missing");
    const auto marks = desk.landmarks.landmarks(*desk.frame, {*desk.face});
    if (marks.empty())
        return state.SkipWithError("no landmarks");
    for (auto _ : state)
        benchmark::DoNotOptimize(WatchMeasure::measure(*desk.face, &marks[0], LumaView::of(*desk.frame)));
}

void winkDecision(benchmark::State& state)
{
    Desk& desk = Desk::shared();
    if (!desk.ready())
        return state.SkipWithError("models or photo missing");
    const auto marks = desk.landmarks.landmarks(*desk.frame, {*desk.face});
    if (marks.empty())
        return state.SkipWithError("no landmarks");
    const WatchMeasure m = WatchMeasure::measure(*desk.face, &marks[0], LumaView::of(*desk.frame));
    const EyeReading reading = readingOf(m, *desk.face);
    FrameGestureState gestures;
    GestureShare share;
    share.seated = true;
    double now = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinkDetector::checkWink(gestures, reading, share, now));
        now += 1 / 30.0;
    }
}

// The user at the desk raising an open palm beside the face, no arm in view.
FramePtr palmFrame()
{
    const HandPhotos::Cutout palm = HandPhotos::openHand();
    const cv::Mat picture = HandPhotos::atTheDesk(&palm);
    return picture.empty() ? nullptr : FrameImages::fromBgr(picture);
}

// The whole hand check of one frame with the user seated: the whole picture
// searched, on each runtime the build has.
void quickHandsOn(benchmark::State& state, NeuralNet::Runtime runtime, const FramePtr& frame, const QRectF& face)
{
    cv::setNumThreads(1);
    MediaPipeHandDetector detector(runtime);
    if (!frame || !detector.available())
        return state.SkipWithError("models or photo missing");
    QuickHands hands(detector);
    FrameGestureState gestures;
    GestureShare share;
    share.seated = true;
    share.face = GestureShare::Seen{face, 0};
    double now = 100;
    for (auto _ : state) {
        share.face->time = now;
        benchmark::DoNotOptimize(hands.check(gestures, *frame, share, now));
        now += 1 / 30.0;
    }
}

// The face boxes of the group photo's woman with a hand at her mouth, and of the user at the desk.
const QRectF kGroupFace(0.17, 0.68, 0.1, 0.17);
const QRectF kDeskFace(0.42, 0.61, 0.165, 0.31);

void quickHands(benchmark::State& state, NeuralNet::Runtime runtime)
{
    quickHandsOn(state, runtime, handsFrame(), kGroupFace);
}
void quickHandsAtTheDesk(benchmark::State& state, NeuralNet::Runtime runtime)
{
    quickHandsOn(state, runtime, Desk::shared().frame, kDeskFace);
}
void quickHandsPalmRaised(benchmark::State& state, NeuralNet::Runtime runtime)
{
    quickHandsOn(state, runtime, palmFrame(), kDeskFace);
}

// The same with the poses the latest scene analysis found (as the frame side
// gets them): the hands are looked for at their wrists, no pose model runs.
void quickHandsFromPoses(benchmark::State& state, NeuralNet::Runtime runtime)
{
    cv::setNumThreads(1);
    MediaPipeHandDetector detector(runtime);
    PoseNetBodyDetector bodies(runtime);
    const FramePtr frame = handsFrame();
    if (!frame || !detector.available() || !bodies.available())
        return state.SkipWithError("models or photo missing");
    const std::vector<BodyPose> poses = bodies.bodies(*frame);
    QuickHands hands(detector);
    FrameGestureState gestures;
    GestureShare share;
    share.seated = true;
    share.face = GestureShare::Seen{QRectF(0.17, 0.68, 0.1, 0.17), 0};
    share.bodies = &poses;
    double now = 100;
    for (auto _ : state) {
        share.face->time = now;
        benchmark::DoNotOptimize(hands.check(gestures, *frame, share, now));
        now += 1 / 30.0;
    }
    state.counters["people"] = double(poses.size());
}

// The sign decision alone, on the two hands the search finds in that picture.
void signDecision(benchmark::State& state)
{
    static MediaPipeHandDetector detector;
    const FramePtr frame = handsFrame();
    if (!frame || !detector.available())
        return state.SkipWithError("models or photo missing");
    std::vector<WatchHand> found;
    QuickHands::hands(detector.hands(*frame, QRectF(0, 0, 1, 1), QuickHands::maxHands), QRectF(0, 0, 1, 1), found);
    FrameGestureState gestures;
    GestureShare share;
    share.seated = true;
    share.face = GestureShare::Seen{QRectF(0.17, 0.68, 0.1, 0.17), 0};
    double now = 100;
    for (auto _ : state) {
        share.face->time = now;
        benchmark::DoNotOptimize(HandSigns::checkHands(gestures, found, share, frame->aspect(), now));
        now += 1 / 30.0;
    }
    state.counters["hands"] = double(found.size());
}

void coverCheck(benchmark::State& state)
{
    const FramePtr frame = handsFrame();
    if (!frame)
        return state.SkipWithError("photo missing");
    CoverState cover;
    double now = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CoverCheck::checkCover(cover, *frame, now, nullptr));
        now += 0.05;
    }
}

benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b)
{
    return b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(quickEyes)->Apply([](auto* b) { repeated(b); });
BENCHMARK(eyeLandmarks)->Apply([](auto* b) { repeated(b); });
BENCHMARK(eyeMeasure)->Apply([](auto* b) { repeated(b)->Unit(benchmark::kMicrosecond); });
BENCHMARK(winkDecision)->Apply([](auto* b) { repeated(b)->Unit(benchmark::kMicrosecond); });
BENCHMARK(signDecision)->Apply([](auto* b) { repeated(b)->Unit(benchmark::kMicrosecond); });
BENCHMARK(coverCheck)->Apply([](auto* b) { repeated(b)->Unit(benchmark::kMicrosecond); });

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const NeuralNet::Runtime runtime : {NeuralNet::Runtime::onnxRuntime, NeuralNet::Runtime::openCv})
        if (NeuralNet::builtIn(runtime))
        {
            repeated(benchmark::RegisterBenchmark((std::string("quickHands/") + NeuralNet::name(runtime)).c_str(),
                                                  quickHands, runtime));
            repeated(benchmark::RegisterBenchmark(
                (std::string("quickHandsAtTheDesk/") + NeuralNet::name(runtime)).c_str(), quickHandsAtTheDesk,
                runtime));
            repeated(benchmark::RegisterBenchmark(
                (std::string("quickHandsPalmRaised/") + NeuralNet::name(runtime)).c_str(), quickHandsPalmRaised,
                runtime));
            repeated(benchmark::RegisterBenchmark(
                (std::string("quickHandsFromPoses/") + NeuralNet::name(runtime)).c_str(), quickHandsFromPoses,
                runtime));
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
