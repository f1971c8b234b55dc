// The whole watcher on recorded clips, as a user would see it: the real
// peeklid on a virtual X server, its camera playing a clip made by
// make-clips.sh, watching on at the "maximum" sensitivity, in a fresh home
// each time. What the X server shows over the clip and the activity file it
// leaves are checked against what happens in the clip. Skipped without the
// vision models (tools/setup/models.sh).
//
// Every clip opens with the user alone at the desk for at least 4 s before
// anything else happens: with a fresh home the user's face is learned there.
// The camera plays the clip over and over from its start while the detectors
// load, so the checks are judged on the first pass that starts once the
// analyses run (the watch log tells when); peeklid stops at its end.
#include <QCoreApplication>

#include "watcher/clips/ClipRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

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
    // What the activity file counts over one pass; every other counter stays 0.
    std::vector<Event> events;
    // For a gesture that blurs and shows by turns, whose state at the start of
    // the pass the passes before decided: the same state all through these,
    // and the other one at some moment in `flippedIn`.
    std::vector<Span> sameIn = {};
    std::optional<Span> flippedIn = std::nullopt;
    // Why the clip cannot be judged yet, when it cannot.
    const char* notYet = nullptr;
    // Seconds into the pass by which its last count is made, when that is after
    // the pass's end; peeklid runs on until then.
    double countedBy = 0;
};

void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name; }

const std::pair<qint64 Counts::*, const char*> kCounters[] = {
    {&Counts::looks, "looks"},   {&Counts::lookers, "lookers"}, {&Counts::passing, "walked past"},
    {&Counts::palms, "palms"},   {&Counts::fists, "fists"},     {&Counts::covers, "covered camera"},
};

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
    {"walker", 12, std::nullopt, {{0, 11.6}}, {{&Counts::passing, {4, 8}, false}}, {}, std::nullopt, nullptr, 15.5},
    // An open palm held up from 5 s to 7.6 s, a fist from 9 s to 11.6 s.
    {"hands", 14, Span{5.0, 9.0}, {{0, 5.0}, {12.6, 13.6}},
     {{&Counts::palms, {5, 7.6}}, {&Counts::fists, {9, 11.6}}}},
    // The camera covered from 5 s to 6.5 s and again from 9.5 s to 11 s: each
    // covering blurs or shows every screen by turns.
    {"covered", 14, std::nullopt, {},
     {{&Counts::covers, {5, 6.5}}, {&Counts::covers, {9.5, 11}}},
     {{0, 5.0}, {12.0, 13.6}}, Span{5.3, 9.5}},
};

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
    ClipRun::Session session(QString(PEEKLID_CLIPS_DIR) + "/" + clip.name + ".mkv");
    ASSERT_TRUE(session.start()) << "never watched through the clip";
    const std::optional<ClipRun::Loop> loop = session.judgedLoop(clip.length);
    ASSERT_TRUE(loop) << "the watch log never showed an analysis";
    // Stops just before the clip would start over, or once its last count is made.
    const auto samples = session.watch(*loop, std::max(clip.length - 0.3, clip.countedBy));
    EXPECT_TRUE(session.stop()) << "did not exit cleanly on the termination signal";
    // The log's lines of camera starts and gestures, for a failure's message.
    std::string logged;
    for (const QString& line : session.watchLog().split('\n'))
        if (line.contains("COVER") || line.contains("WINK") || line.contains("PALM") || line.contains("FIST") ||
            line.contains(" camera "))
            logged += "\n    " + line.left(60).toStdString();
    const std::string seen = "covers over the pass:" + timeline(samples) + logged + " (the analyses began " +
                             seconds(loop->loadTime) + " s after the capture; the pass before was seen from " +
                             seconds(loop->seenFrom) + " s)";

    if (clip.coveredIn) {
        EXPECT_TRUE(ClipRun::anyBetween(samples, clip.coveredIn->from, clip.coveredIn->to,
                                        [](const Sample& s) { return s.everyScreen; }))
            << "no cover over every screen between " << seconds(clip.coveredIn->from) << " s and "
            << seconds(clip.coveredIn->to) << " s; " << seen;
    }
    for (const Span& span : clip.clearIn)
        EXPECT_FALSE(ClipRun::anyBetween(samples, span.from, span.to, [](const Sample& s) { return s.covered; }))
            << "a cover between " << seconds(span.from) << " s and " << seconds(span.to) << " s; " << seen;

    if (clip.flippedIn && !clip.sameIn.empty()) {
        std::optional<bool> before;
        for (const Sample& s : samples)
            if (s.at >= clip.sameIn.front().from && s.at <= clip.sameIn.front().to)
                before = before.value_or(s.covered);
        ASSERT_TRUE(before) << "no sample before the first covering; " << seen;
        for (const Span& span : clip.sameIn)
            EXPECT_FALSE(ClipRun::anyBetween(samples, span.from, span.to,
                                             [&](const Sample& s) { return s.covered != *before; }))
                << "the covers changed between " << seconds(span.from) << " s and " << seconds(span.to) << " s; "
                << seen;
        EXPECT_TRUE(ClipRun::anyBetween(samples, clip.flippedIn->from, clip.flippedIn->to,
                                        [&](const Sample& s) { return s.covered != *before && (*before || s.everyScreen); }))
            << "the covers did not turn " << (*before ? "off" : "on over every screen") << " between "
            << seconds(clip.flippedIn->from) << " s and " << seconds(clip.flippedIn->to) << " s; " << seen;
    }

    // The judged pass counts each of its events once; an event of the pass
    // before that the analyses saw (in part) may have been counted as well.
    const Counts counts = session.counts();
    for (const auto& [counter, name] : kCounters) {
        qint64 once = 0, surely = 0, seenBefore = 0;
        for (const Event& event : clip.events) {
            if (event.counter != counter)
                continue;
            ++once;
            surely += event.sure;
            seenBefore += event.when.to > loop->seenFrom;
        }
        EXPECT_GE(counts.*counter, surely) << name << "; " << seen;
        EXPECT_LE(counts.*counter, once + seenBefore) << name << "; " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipSession, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<Clip>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
