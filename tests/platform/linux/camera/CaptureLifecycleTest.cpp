// The real capture started and stopped, and failing, over and over: every
// round gives back what it took (pipelines, their buses, threads, memory).
#include "platform/timing/SystemClock.h"
#include "platform/linux/camera/CaptureErrors.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"

#include "support/ProcessUse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>

namespace {

using Outcome = CaptureBackend::Result::Outcome;

struct RoundCase {
    std::string name;
    QString source;
    Outcome outcome;        // of each start
    bool failsWhileRunning;  // the source ends for good after starting
    double startTimeout;
    int rounds;
};

void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }

class CaptureLifecycle : public testing::TestWithParam<RoundCase> {};

TEST_P(CaptureLifecycle, EveryRoundGivesBackWhatItTook)
{
    const RoundCase& c = GetParam();
    GStreamerCaptureBackend backend(SystemClock::shared(), c.startTimeout);
    ErrorLog errors;
    std::atomic<int> frames = 0;
    size_t failures = 0;
    auto round = [&] {
        const auto result = backend.start({c.source, {}}, [&](const FramePtr&, double) { ++frames; }, errors.handler());
        // On a busy machine a source that ends at once may see all its frames
        // come too late and end before it started: a failed start then.
        const bool endedFirst = c.failsWhileRunning && result.outcome == Outcome::failed;
        if (!endedFirst) {
            ASSERT_EQ(result.outcome, c.outcome) << result.description.toStdString();
        }
        if (c.failsWhileRunning && !endedFirst) {
            ASSERT_EQ(errors.waitFor(++failures).size(), failures);
        }
        backend.stop();
    };

    // The first rounds load the plugins and fill GStreamer's pools.
    for (int i = 0; i < 5; ++i)
        round();
    const ProcessUse before = ProcessUse::now();
    for (int i = 0; i < c.rounds && !testing::Test::HasFatalFailure(); ++i)
        round();
    ProcessUse::expectBackTo(before);
    if (c.outcome == Outcome::started) {
        EXPECT_GT(frames.load(), 0);
    }
}

const QString kSmall = "video/x-raw,width=160,height=120,framerate=60/1";

INSTANTIATE_TEST_SUITE_P(
    Sources, CaptureLifecycle,
    testing::Values(RoundCase{"StartedAndStopped", "videotestsrc ! " + kSmall, Outcome::started, false, 10, 200},
                    RoundCase{"EndsAfterThreeFrames", "videotestsrc num-buffers=3 ! " + kSmall, Outcome::started, true,
                              10, 200},
                    RoundCase{"MissingFile", "filesrc location=/nonexistent/clip.mkv ! decodebin", Outcome::failed,
                              false, 10, 100},
                    RoundCase{"UnknownElement", "nosuchsource", Outcome::failed, false, 10, 100},
                    RoundCase{"NeverSends", "videotestsrc is-live=true ! identity drop-probability=1.0 ! " + kSmall,
                              Outcome::timedOut, false, 0.02, 100}),
    [](const testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

}
