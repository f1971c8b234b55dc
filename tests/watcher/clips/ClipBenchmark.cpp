// peeklid-clip-benchmark [RUNS]: what watching costs and how quickly it
// reacts, on the recorded clips (run by hand on a virtual X server:
//   tests/support/with-xvfb.sh 1280x720x24 build/.../peeklid-clip-benchmark 5).
// Over the "looker" clip, RUNS times: the time from the first frame in which
// the second person looks (5.8 s into the clip) to the covers being mapped,
// median and 90th percentile. Over the "user-alone" clip once: the process's
// average CPU use while watching, as a share of one core, and its resident
// memory, from /proc.
#include <QCoreApplication>
#include <QFile>

#include "watcher/clips/ClipRun.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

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

    // Watching cost with the user alone at the desk, after the first two seconds.
    {
        ClipRun::Session session(clips + "/user-alone.mkv");
        if (!session.start()) {
            std::fprintf(stderr, "peeklid never watched\n");
            return 1;
        }
        session.watch(2.0, 100);
        const double cpuFrom = cpuSeconds(session.pid()), from = session.now();
        double rssPeak = 0;
        session.watch(19.5, 100, [&](const ClipRun::Sample&) {
            rssPeak = std::max(rssPeak, statusMb(session.pid(), "VmRSS"));
        });
        const double share = (cpuSeconds(session.pid()) - cpuFrom) / (session.now() - from);
        std::printf("user alone: CPU %.0f %% of one core on average, resident memory %.0f MB (peak %.0f MB)\n",
                    100 * share, statusMb(session.pid(), "VmRSS"), std::max(rssPeak, statusMb(session.pid(), "VmHWM")));
        session.stop();
    }

    // Reaction to the second person's look.
    std::vector<double> delays;
    for (int run = 0; run < runs; ++run) {
        ClipRun::Session session(clips + "/looker.mkv");
        if (!session.start()) {
            std::fprintf(stderr, "peeklid never watched\n");
            return 1;
        }
        std::optional<double> mapped;
        session.watch(12.0, 5, [&](const ClipRun::Sample& s) {
            if (!mapped && s.everyScreen && s.at >= kFirstLookingFrame - 0.5)
                mapped = s.at;
        });
        session.stop();
        if (mapped) {
            delays.push_back(*mapped - kFirstLookingFrame);
            std::printf("run %d: covers mapped %.3f s after the first looking frame\n", run + 1, delays.back());
        } else {
            std::printf("run %d: no covers while the second person looked\n", run + 1);
        }
    }
    if (!delays.empty())
        std::printf("first looking frame to covers mapped: median %.3f s, 90th percentile %.3f s (%zu of %d runs)\n",
                    percentile(delays, 0.5), percentile(delays, 0.9), delays.size(), runs);
    return 0;
}
