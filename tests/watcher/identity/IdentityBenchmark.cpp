// The cost of judging a print against a full profile (160 prints of the user
// and 200 of others, 1024 numbers each of length about 1, as the face printer
// gives), of the
// adaptive limit, and of the recognition steps of one analysis with the user
// at the desk and a visitor behind (the printer's own time left out).
#include "platform/files/Defaults.h"
#include "platform/camera/VideoFrame.h"
#include "watcher/tracks/WatchTrack.h"
#include "watcher/identity/Identity.h"
#include "watcher/identity/Recognition.h"
#include "watcher/identity/ScriptedPrinter.h"
#include "watcher/identity/you/YouAnalysis.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

FeaturePrint randomPrint(std::mt19937& random)
{
    std::normal_distribution<float> normal(0, 0.03f);
    FeaturePrint print;
    print.revision = 1;
    print.values.resize(1024);
    for (float& v : print.values)
        v = normal(random);
    return print;
}

struct FullProfile {
    std::mt19937 random{7};
    ScriptedPrinter printer;
    Identity identity{printer, ProfileFile()};

    FullProfile()
    {
        for (int i = 0; i < 160; ++i)
            identity.addYou(randomPrint(random), 0);
        for (int i = 0; i < 200; ++i)
            identity.addOther(randomPrint(random), 0);
        printer.near = randomPrint(random);
        printer.far = printer.near;
    }
};

void judgeFullProfile(benchmark::State& state)
{
    FullProfile profile;
    const FeaturePrint probe = randomPrint(profile.random);
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.identity.judge(probe));
}
BENCHMARK(judgeFullProfile);

void limitOfFullStatistics(benchmark::State& state)
{
    FullProfile profile;
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.identity.limit());
}
BENCHMARK(limitOfFullStatistics);

void recognitionSteps(benchmark::State& state)
{
    FullProfile profile;
    Defaults defaults;
    YouState you;
    Recognition recognition(profile.identity, defaults, you, {});
    const FramePtr frame = VideoFrame::filled(1280, 720, 128);
    std::vector<WatchTrack> tracks(2);
    tracks[0].id = 1;
    tracks[0].box = QRectF(0.4, 0.4, 0.2, 0.26);
    tracks[1].id = 2;
    tracks[1].box = QRectF(0.8, 0.5, 0.06, 0.08);
    std::vector<PairView> pairs(2);
    for (size_t i = 0; i < 2; ++i) {
        pairs[i].track = i;
        pairs[i].box = tracks[i].box;
        pairs[i].yaw = 0.0;
        pairs[i].pitch = 0.0;
        pairs[i].goodView = pairs[i].looseView = true;
    }
    recognition.state().youID = 1;
    double now = 1000;
    for (auto _ : state) {
        now += 0.025;
        for (WatchTrack& track : tracks)
            track.lastSeen = now;
        recognition.decide({.pairs = pairs,
                            .tracks = tracks,
                            .frame = *frame,
                            .now = now,
                            .people = {},
                            .focal = 0,
                            .sitsThere = {},
                            .log = {}});
    }
}
BENCHMARK(recognitionSteps);

}  // namespace

BENCHMARK_MAIN();
