// The cost of "--report all" over a year and more of activity: the whole
// command as a user runs it, and the report drawn in-process.
#include "activity/Activity.h"
#include "activity/report/ActivityReport.h"
#include "platform/Platform.h"
#include "platform/Shared.h"
#include "platform/timing/SystemClock.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Created on first use and shared by the activity file and both PDFs; the folder is deleted when
// the static is destroyed at exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString activityFile() { return folder().filePath("activity.json"); }

// 400 recorded days ending today, busy in working hours.
void writeActivity()
{
    QJsonArray days;
    const QDate today = QDate::currentDate();
    // i counts days back from today, so the array runs from the oldest date to the newest.
    for (int i = 399; i >= 0; --i) {
        QJsonArray hours;
        qint64 people = 0, passing = 0, lookers = 0, looks = 0;
        for (int h = 0; h < 24; ++h) {
            // An hour from 08:00 to 19:00 gets 0 to 8 people. Today (i = 0) at 08:00 gives 24 % 9
            // = 6 people, hence 3 passing, 1 looker and 1 look.
            const int p = (h >= 8 && h < 19) ? (i * 7 + h * 3) % 9 : 0;
            const int w = p / 2, l = p / 4, k = l;
            hours.append(QJsonObject{{"people", p}, {"passing", w}, {"lookers", l}, {"looks", k}});
            // Adding up the hours keeps the day's totals in step with its hourly figures.
            people += p, passing += w, lookers += l, looks += k;
        }
        days.append(QJsonObject{{"date", today.addDays(-i).toString(Qt::ISODate)},
                                {"watched", 3600.0 * (i % 9)},
                                {"atDesk", 3000.0 * (i % 9)},
                                {"people", people},
                                {"passing", passing},
                                {"lookers", lookers},
                                {"looks", looks},
                                {"blurredForLooks", 3.5 * double(looks)},
                                {"longestLook", 6.5},
                                {"nearestLook", 1.2},
                                {"winks", i % 3},
                                {"palms", i % 2},
                                {"fists", 0},
                                {"covers", i % 5 == 0 ? 1 : 0},
                                {"hours", hours}});
    }
    QFile file(activityFile());
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(days).toJson());
}

void commandAll(benchmark::State& state)
{
    // The command runs in a process of its own, so it learns of the generated file through its
    // environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEEKLID_ACTIVITY", activityFile());
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(PEEKLID_BINARY, {"--report", "all", folder().filePath("command.pdf")});
        // waitForFinished is false for a process that never started as well as for one still
        // running after 120 s.
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("the report command failed");
    }
}
// Real time, because the child's CPU time is not counted as this process's own while it waits.
BENCHMARK(commandAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void writeAll(benchmark::State& state)
{
    for (auto _ : state) {
        QString error;
        if (!ActivityReport::write(folder().filePath("write.pdf"), ReportPeriod::all, &error))
            state.SkipWithError("the report could not be written");
    }
}
BENCHMARK(writeAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Written before the store below or the child command is given the path.
    writeActivity();
    Platform::install({.clock = &SystemClock::shared()});
    Activity store(activityFile(), SystemClock::shared());
    // Declared after the store, so the registration ends before the store is destroyed.
    const Shared<Activity>::Registration shared(store, "The activity store");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
