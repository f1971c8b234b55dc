// The cost of one diagnostic log line (written from the frame side, so it must
// stay cheap), of building the screen map for a desk of three screens, and of
// the per-face work of every analysis: measuring a face on the luma (also run
// on every frame for the user's face), matching faces to tracks and judging a
// look.
#include "platform/vision/FaceLandmarks.h"
#include "platform/vision/FaceObservation.h"
#include "platform/camera/VideoFrame.h"
#include "platform/fake/screens/FakeScreens.h"
#include "watcher/setup/LogFile.h"
#include "watcher/scene/LumaView.h"
#include "watcher/setup/ScreenMap.h"
#include "watcher/scene/WatchMeasure.h"
#include "watcher/setup/WatchRules.h"
#include "watcher/tracks/WatchTracks.h"
#include "watcher/verdict/WatchVerdict.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void logLine(benchmark::State& state)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath("watch.log"));
    for (auto _ : state)
        log.write("judge: id 4 yaw 12.5 pitch -3.0 openness 0.31 on the built-in screen");
}
BENCHMARK(logLine);

void screenMap(benchmark::State& state)
{
    const std::vector<ScreenInfo> screens = {
        FakeScreens::make(1, {0, 0, 1440, 900}, QSizeF(300, 190), true),
        FakeScreens::make(2, {1440, -180, 1920, 1080}, QSizeF(600, 340)),
        FakeScreens::make(3, {-1080, -1020, 1080, 1920}, QSizeF(600, 340)),
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenMap::current(screens, std::nullopt));
}
BENCHMARK(screenMap);

std::vector<QPointF> eye(QPointF centre, double width, double height)
{
    const double x = centre.x(), y = centre.y(), w = width / 2, h = height / 2;
    return {{x - w, y}, {x - w / 2, y + h}, {x + w / 2, y + h}, {x + w, y}, {x + w / 2, y - h}, {x - w / 2, y - h}};
}

// A face about 0.6 m from a 720p camera: eyes some 40 pixels wide.
void measureFace(benchmark::State& state)
{
    std::vector<uint8_t> luma(1280 * 720);
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uint8_t((i * 7 + i / 1280 * 13) % 256);
    const VideoFrame frame(1280, 720, luma, 1280, std::vector<uint8_t>(1280 * 360, 128), 1280);
    FaceLandmarks landmarks;
    landmarks.leftEye = eye({700, 420}, 40, 14);
    landmarks.rightEye = eye({580, 420}, 40, 14);
    landmarks.leftPupil = {{702, 420}};
    landmarks.rightPupil = {{582, 420}};
    landmarks.noseCrest = {{640, 420}, {641, 380}, {642, 350}};
    const FaceObservation face{QRectF(0.42, 0.35, 0.16, 0.35), 8.0, -3.0, 0.9f};
    const LumaView view = LumaView::of(frame);
    for (auto _ : state)
        benchmark::DoNotOptimize(WatchMeasure::measure(face, &landmarks, view));
}
BENCHMARK(measureFace);

// Three people followed from one analysis to the next.
void matchTracks(benchmark::State& state)
{
    std::vector<WatchMeasure> measures(3);
    for (size_t i = 0; i < measures.size(); ++i)
        measures[i].box = QRectF(0.2 + 0.25 * double(i), 0.4, 0.08 + 0.01 * double(i), 0.1);
    WatchTracks tracks;
    std::vector<WatchTracks::Pair> pairs;
    const WatchTracks::WalkedPast walkedPast = [] {};
    double now = 1;
    tracks.match(measures, now, pairs, walkedPast);
    for (auto _ : state) {
        now += 0.03;
        for (WatchMeasure& m : measures)
            m.box.translate(0.0001, 0);
        tracks.match(measures, now, pairs, walkedPast);
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(matchTracks);

// A face turned toward a desk of three screens, the sign of its yaw not yet known.
void judgeLook(benchmark::State& state)
{
    const ScreenMap map = ScreenMap::current(
        {FakeScreens::make(1, {0, 0, 1440, 900}, QSizeF(300, 190), true),
         FakeScreens::make(2, {1440, -180, 1920, 1080}, QSizeF(600, 340)),
         FakeScreens::make(3, {-1920, -180, 1920, 1080}, QSizeF(600, 340))},
        std::nullopt);
    const WatchRules rules = WatchRules::forSensitivity(WatchSensitivity::maximum);
    WatchMeasure m;
    m.box = QRectF(0.6, 0.4, 0.07, 0.1);
    m.yaw = 20;
    m.pitch = -4;
    m.turn = 3;
    m.openness = 0.3;
    m.pupil = 0.05;
    const WatchVerdict::Context context{rules, map, 0.8, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(WatchVerdict::judge(m, context, false, false, std::nullopt, 0));
}
BENCHMARK(judgeLook);

} // namespace

BENCHMARK_MAIN();
