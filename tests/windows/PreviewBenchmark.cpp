// What the camera-test window's picture costs: the copy the frame side makes
// of every frame while the window is open (it must stay far below a frame's
// time), and the window's turning the newest copy into a picture.
#include "watcher/PreviewFrames.h"

#include <benchmark/benchmark.h>

namespace {

void offer(benchmark::State& state)
{
    const auto frame = VideoFrame::filled(int(state.range(0)), int(state.range(1)), 100);
    PreviewFrames preview;
    preview.setWanted(true);
    for (auto _ : state)
        preview.offer(*frame);
}
BENCHMARK(offer)->Args({1280, 720})->Args({1920, 1080});

void offerUnwanted(benchmark::State& state)
{
    const auto frame = VideoFrame::filled(1920, 1080, 100);
    PreviewFrames preview;
    for (auto _ : state)
        preview.offer(*frame);
}
BENCHMARK(offerUnwanted);

void takeForTheView(benchmark::State& state)
{
    const auto frame = VideoFrame::filled(int(state.range(0)), int(state.range(1)), 100);
    PreviewFrames preview;
    preview.setWanted(true);
    QImage picture;
    for (auto _ : state) {
        state.PauseTiming();
        preview.offer(*frame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(preview.takeNewest(picture, 720));
    }
}
BENCHMARK(takeForTheView)->Args({1280, 720})->Args({1920, 1080});

} // namespace

BENCHMARK_MAIN();
