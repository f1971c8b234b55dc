#include "RecordingBackend.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/timing/SystemClock.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/linux/screens/QtScreens.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Something worth hiding under the cover, drawn once so that its repaints
// between the measured shows stay cheap.
class Page final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.size() != size()) {
            picture_ = QImage(size(), QImage::Format_RGB32);
            picture_.fill(Qt::white);
            QPainter text(&picture_);
            for (int y = 16; y < height(); y += 17)
                text.drawText(4, y, QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(20));
        }
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
        ++paints;
    }

private:
    QImage picture_;
};

// A page to hide and a started controller over it.
struct Scene {
    Scene()
    {
        page.setGeometry(QGuiApplication::primaryScreen()->geometry());
        page.show();
        waitUntil([&] { return page.paints > 0; });
        cover.start();
        top = backend.made.at(0);
        // Start-up work left on the main queue, a step per job, is done long
        // before anyone could ask for the first blur.
        for (int round = 0; round < 10; ++round) {
            bool passed = false;
            MainQueue::shared().async([&] { passed = true; });
            waitUntil([&] { return passed; });
        }
    }
    Page page;
    QtScreens screens;
    Defaults defaults;
    Prefs prefs{defaults, screens};
    RecordingBackend backend;
    Cover cover{prefs, screens, backend, SystemClock::shared(), MainQueue::shared()};
    X11CoverSurface* top = nullptr;
};

// Made on first use, gone before the application object.
std::unique_ptr<Scene> shared;

// From Cover::show to the screen's cover mapped and painted on the X server,
// the screen picture and its blur included (Xvfb has no compositor). False
// when the cover never painted.
bool timeShow(Scene& scene, benchmark::State& state)
{
    state.counters["width"] = scene.top->frame().width();
    state.counters["height"] = scene.top->frame().height();
    const int paints = scene.top->paints();
    const auto start = std::chrono::steady_clock::now();
    scene.cover.show();
    if (!waitUntil([&] { return scene.top->paints() > paints; })) {
        state.SkipWithError("the cover never painted");
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

// The first show of a freshly started controller, whose windows have never
// been on the screen.
void coverFirstShowAfterStart(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene;
        if (!timeShow(scene, state))
            break;
    }
}
BENCHMARK(coverFirstShowAfterStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later shows: one page and one controller for every repetition.
void coverShowToPainted(benchmark::State& state)
{
    if (!shared)
        shared = std::make_unique<Scene>();
    Scene& scene = *shared;
    for (auto _ : state) {
        if (!timeShow(scene, state))
            break;
        // Untimed: the page beneath repaints, then everything settles.
        const int pagePaints = scene.page.paints;
        scene.cover.hide();
        waitUntil([&] { return scene.page.paints > pagePaints; });
        waitUntil([] { return false; }, 100);
    }
}
BENCHMARK(coverShowToPainted)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
