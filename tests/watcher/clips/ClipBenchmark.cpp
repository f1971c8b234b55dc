// peeklid-clip-benchmark [RUNS]: what watching costs and how quickly it
// reacts, on the recorded clips (run by hand on a virtual X server:
//   tests/support/with-xvfb.sh 1280x720x24 build/.../peeklid-clip-benchmark 5).
// Over the "looker" clip, RUNS times: the time from the first frame in which
// the second person looks (5.8 s into the clip) to the covers being mapped,
// median and 90th percentile. Over the "user-alone" clip once: the process's
// average CPU use while watching, as a share of one core, and its resident
// memory, from /proc. The clips play at their own speed from the moment the
// detectors are ready.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "watcher/clips/ClipRun.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Seconds into the "looker" clip: the second person steps in facing the
// camera, and stands still looking into it.
constexpr double kSteppingIn = 5.0;
constexpr double kFirstLookingFrame = 5.8;

// User and system CPU seconds of a process so far.
double cpuSeconds(qint64 pid)
{
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    // The fields after the command name, which may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A "Vm..." line of /proc/<pid>/status in MB.
double statusMb(qint64 pid, const QByteArray& key)
{
    QFile file(QString("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (ClipRun::modelFolder().isEmpty()) {
        std::fprintf(stderr, "the vision models are not installed (tools/setup/models.sh fetches them)\n");
        return 2;
    }
    if (!ClipRun::XView().connected()) {
        std::fprintf(stderr, "no X server: run under tests/support/with-xvfb.sh\n");
        return 2;
    }
    if (const QString failed = ClipRun::makeClips(PEEKLID_CLIPS_SCRIPT, PEEKLID_CLIPS_DIR); !failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 2;
    }
    const QString clips = PEEKLID_CLIPS_DIR;
    const auto userAlone = ClipRun::framesOf(clips + "/user-alone.mkv");
    const auto looker = ClipRun::framesOf(clips + "/looker.mkv");
    if (!userAlone || !looker) {
        std::fprintf(stderr, "cannot read the clips' pictures\n");
        return 2;
    }

    // Watching cost with the user alone at the desk, over the first pass of
    // the clip the analyses see whole, after its first two seconds.
    {
        ClipRun::Session session(*userAlone);
        const std::optional<ClipRun::Readiness> ready =
            session.start() ? session.waitForAnalyses() : std::optional<ClipRun::Readiness>();
        if (!ready) {
            std::fprintf(stderr, "peeklid never watched\n");
            return 1;
        }
        std::printf("detectors ready %.1f s after the start, then an analysis every %.3f s\n", ready->loadTime,
                    ready->analysisEvery);
        session.play();
        session.watch(2.0, 100);
        QElapsedTimer timer;
        timer.start();
        const double cpuFrom = cpuSeconds(session.pid());
        double rssPeak = 0;
        session.watch(19.5, 100, [&](const ClipRun::Sample&) {
            rssPeak = std::max(rssPeak, statusMb(session.pid(), "VmRSS"));
        });
        const double share = (cpuSeconds(session.pid()) - cpuFrom) / (double(timer.nsecsElapsed()) / 1e9);
        std::printf("user alone: CPU %.0f %% of one core on average, resident memory %.0f MB (peak %.0f MB)\n",
                    100 * share, statusMb(session.pid(), "VmRSS"), std::max(rssPeak, statusMb(session.pid(), "VmHWM")));
        session.stop();
    }

    // Reaction to the second person's look.
    std::vector<double> delays;
    int early = 0;
    for (int run = 0; run < runs; ++run) {
        ClipRun::Session session(*looker);
        if (!session.start() || !session.waitForAnalyses()) {
            std::fprintf(stderr, "peeklid never watched\n");
            return 1;
        }
        session.play();
        std::optional<double> mapped;
        session.watch(12.0, 5, [&](const ClipRun::Sample& s) {
            if (!mapped && s.everyScreen && s.at >= kSteppingIn)
                mapped = s.at;
        });
        session.stop();
        if (!mapped) {
            std::printf("run %d: no covers while the second person looked\n", run + 1);
        } else if (*mapped < kFirstLookingFrame) {
            // Caught while stepping in: a reaction to something else than the look timed here.
            ++early;
            std::printf("run %d: covers mapped at %.3f s, while the second person stepped in\n", run + 1, *mapped);
        } else {
            delays.push_back(*mapped - kFirstLookingFrame);
            std::printf("run %d: covers mapped %.3f s after the first looking frame\n", run + 1, delays.back());
        }
    }
    if (!delays.empty())
        std::printf("first looking frame to covers mapped: median %.3f s, 90th percentile %.3f s (%zu of %d runs; "
                    "%d caught earlier)\n",
                    percentile(delays, 0.5), percentile(delays, 0.9), delays.size(), runs, early);
    return 0;
}
