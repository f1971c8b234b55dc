// The whole watcher on recorded clips, as a user would see it: the real
// peeklid on a virtual X server, its camera playing a clip made by
// make-clips.sh, watching on at the "maximum" sensitivity (or the one a clip
// names), in a fresh home each time. What the X server shows over the clip
// and the activity file it leaves are checked against what happens in the
// clip. Skipped without the vision models (tools/setup/models.sh).
//
// Every clip opens with the user alone at the desk for at least 4 s before
// anything else happens: with a fresh home the user's face is learned there.
// The test feeds the camera: the clip's first picture while the detectors
// load, then the clip. A sanitizer build plays it four times slower, its
// watcher's clock slowed as much, so that it sees the clip as an optimised
// build does. The spans below are clip seconds.
#include <QCoreApplication>

#include "watcher/clips/ClipRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using ClipRun::Counts;
using ClipRun::Sample;

// Seconds into a clip.
struct Span {
    double from, to;
};

// A counter of the activity file, and when in the clip its event happens.
struct Event {
    qint64 Counts::*counter;
    Span when;
    // False: the event may go uncounted (but never counted more often).
    bool sure = true;
};

struct Clip {
    const char* name;
    double length;
    // Covers on every screen at some moment in here; none when empty.
    std::optional<Span> coveredIn;
    // No cover at any moment in these.
    std::vector<Span> clearIn;
    // What the activity file counts over the clip; every other counter stays 0.
    std::vector<Event> events;
    // Why the clip cannot be judged yet, when it cannot.
    const char* notYet = nullptr;
    // Seconds into the clip by which its last count is made, when that is
    // after its end; its last picture stays until then.
    double countedBy = 0;
    // The sensitivity the clip is watched at, as the settings file stores it.
    const char* sensitivity = "maximum";
};

std::string testName(const Clip& clip)
{
    std::string name = clip.name;
    if (std::string_view(clip.sensitivity) != "maximum")
        name = name + "-" + clip.sensitivity;
    std::erase(name, '-');
    return name;
}

void PrintTo(const Clip& clip, std::ostream* out) { *out << testName(clip); }

const std::pair<qint64 Counts::*, const char*> kCounters[] = {
    {&Counts::looks, "looks"},   {&Counts::lookers, "lookers"}, {&Counts::passing, "walked past"},
    {&Counts::palms, "palms"},   {&Counts::fists, "fists"},     {&Counts::covers, "covered camera"},
};

// Close to the camera, the arm out of view: an open palm held up beside the
// face from 5 s to 7.5 s, a fist from 9 s to 11.5 s.
Clip closeHands(const char* sensitivity)
{
    return {.name = "close-hands",
            .length = 12,
            .coveredIn = Span{5.0, 9.0},
            .clearIn = {{0, 5.0}, {11.0, 11.6}},
            .events = {{&Counts::palms, {5, 7.5}}, {&Counts::fists, {9, 11.5}}},
            .sensitivity = sensitivity};
}

// The clips' scripts are in make-clips.sh; the spans leave room for the
// sensitivity's dwell and release, the fades and the sampling.
const Clip kClips[] = {
    // Looking at the screen; turned away from 8 s to 11 s and from 15 s to 16.5 s.
    {"user-alone", 20, std::nullopt, {{0, 19.6}}, {}},
    // Someone steps in behind at 5 s, looks into the camera from 5.8 s to 9.8 s, gone at 10.6 s.
    {"looker", 16, Span{5.8, 10.8}, {{0, 5.0}, {13.0, 15.6}},
     {{&Counts::looks, {5.8, 9.8}}, {&Counts::lookers, {5.8, 9.8}}}},
    // Someone walks across the back from 4 s to 8 s, seen from the side.
    // Someone who walked past is counted when their trace is let go, 6 s after
    // they were last seen, and only when their face was seen for half a second:
    // this walker's face, seen from the side, is found that long on some runs
    // only (the scenes check the counting itself).
    {"walker", 12, std::nullopt, {{0, 11.6}}, {{&Counts::passing, {4, 8}, false}}, nullptr, 15.5},
    // An open palm held up from 5 s to 7.6 s, a fist from 9 s to 11.6 s.
    {"hands", 14, Span{5.0, 9.0}, {{0, 5.0}, {12.6, 13.6}},
     {{&Counts::palms, {5, 7.6}}, {&Counts::fists, {9, 11.6}}}},
    closeHands("maximum"),
    // At "strict" no body poses are looked for: the palm search alone finds the hands.
    closeHands("strict"),
    // The camera covered from 5 s to 6.5 s and again from 9.5 s to 11 s: the
    // first covering blurs every screen, the second shows them again.
    {"covered", 14, Span{5.3, 9.5}, {{0, 5.0}, {12.0, 13.6}},
     {{&Counts::covers, {5, 6.5}}, {&Counts::covers, {9.5, 11}}}},
};

// Seconds a look lasts unseen at the "maximum" sensitivity.
constexpr double kLookRelease = 0.5;

// How many times slower than real time the clips play, the watcher's clock
// slowed as much: a sanitizer build analyses several times less often.
#ifdef PEEKLID_CLIP_PACE
constexpr double kPace = PEEKLID_CLIP_PACE;
#else
constexpr double kPace = 1;
#endif

QString gSkip;

class ClipSession : public testing::TestWithParam<Clip> {
protected:
    static void SetUpTestSuite()
    {
        if (ClipRun::modelFolder().isEmpty()) {
            gSkip = "the vision models are not installed (tools/setup/models.sh fetches them)";
            return;
        }
        gSkip = ClipRun::makeClips(PEEKLID_CLIPS_SCRIPT, PEEKLID_CLIPS_DIR);
    }

    void SetUp() override
    {
        if (!gSkip.isEmpty())
            GTEST_SKIP() << gSkip.toStdString();
        ASSERT_TRUE(ClipRun::XView().connected()) << "no X server";
    }
};

std::string seconds(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string timeline(const std::vector<Sample>& samples)
{
    // The moments the picture changed: "+1.23" covers came, "-4.56" went.
    std::string text;
    bool covered = false;
    for (const Sample& s : samples) {
        if (s.covered == covered)
            continue;
        covered = s.covered;
        text += (covered ? " +" : " -") + seconds(s.at);
    }
    return text.empty() ? " (no cover)" : text;
}

TEST_P(ClipSession, CoversAndCountsFollowTheClip)
{
    const Clip& clip = GetParam();
    if (clip.notYet)
        GTEST_SKIP() << clip.name << " cannot be judged: " << clip.notYet;
    const auto frames = ClipRun::framesOf(QString(PEEKLID_CLIPS_DIR) + "/" + clip.name + ".mkv");
    ASSERT_TRUE(frames) << "cannot read the clip's pictures";
    ClipRun::Session session(*frames, kPace, clip.sensitivity);
    ASSERT_TRUE(session.start()) << "never watched the camera";
    const std::optional<ClipRun::Readiness> ready = session.waitForAnalyses();
    ASSERT_TRUE(ready) << "cannot judge the clip: the detectors never got ready (the watch log shows no analyses)";
    session.play();
    std::printf("%s at \"%s\": the detectors were ready %.1f s after the start, then analysed every %.3f s; the "
                "clip plays %.2f times slower\n",
                clip.name, clip.sensitivity, ready->loadTime, ready->analysisEvery, kPace);
    std::fflush(stdout);
    // Past the clip's end its last picture stays, until its last count is made.
    const auto samples = session.watch(std::max(clip.length - 0.3, clip.countedBy));
    EXPECT_TRUE(session.stop()) << "did not exit cleanly on the termination signal";
    // The log's lines of camera starts and gestures, for a failure's message.
    std::string logged;
    for (const QString& line : session.watchLog().split('\n'))
        if (line.contains("COVER") || line.contains("WINK") || line.contains("PALM") || line.contains("FIST") ||
            line.contains(" camera "))
            logged += "\n    " + line.left(60).toStdString();
    const std::string seen = "covers over the clip:" + timeline(samples) + logged + " (the detectors were ready " +
                             seconds(ready->loadTime) + " s after the start, then analysed every " +
                             seconds(ready->analysisEvery) + " s; the clip played " + seconds(kPace) +
                             " times slower)";

    if (clip.coveredIn) {
        EXPECT_TRUE(ClipRun::anyBetween(samples, clip.coveredIn->from, clip.coveredIn->to,
                                        [](const Sample& s) { return s.everyScreen; }))
            << "no cover over every screen between " << seconds(clip.coveredIn->from) << " s and "
            << seconds(clip.coveredIn->to) << " s; " << seen;
    }
    for (const Span& span : clip.clearIn)
        EXPECT_FALSE(ClipRun::anyBetween(samples, span.from, span.to, [](const Sample& s) { return s.covered; }))
            << "a cover between " << seconds(span.from) << " s and " << seconds(span.to) << " s; " << seen;

    // Each event is counted once; one that may go uncounted is never counted
    // twice. A look ends once no analysis saw it for the release time (0.5 s
    // at "maximum"), so on a machine that analyses less often than that one
    // look may break in two. A walker's side-on face is found in pieces, and
    // a piece let go before the next is found is counted on its own.
    const bool sparse = ready->analysisEvery / kPace > kLookRelease;
    const Counts counts = session.counts();
    for (const auto& [counter, name] : kCounters) {
        qint64 once = 0, surely = 0;
        for (const Event& event : clip.events) {
            if (event.counter != counter)
                continue;
            ++once;
            surely += event.sure;
        }
        const qint64 brokenUp = (sparse && counter == &Counts::looks) || counter == &Counts::passing ? once : 0;
        EXPECT_GE(counts.*counter, surely) << name << "; " << seen;
        EXPECT_LE(counts.*counter, once + brokenUp) << name << "; " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipSession, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<Clip>& info) { return testName(info.param); });

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
