// The cost of one diagnostic log line (written from the frame side, so it must
// stay cheap) and of building the screen map for a desk of three screens.
#include "platform/fake/FakeScreens.h"
#include "watcher/LogFile.h"
#include "watcher/ScreenMap.h"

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

} // namespace

BENCHMARK_MAIN();
