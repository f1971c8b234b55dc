// The whole watcher on recorded clips, as a user would see it: the real
// peeklid on a virtual X server, its camera playing a clip made by
// make-clips.sh, watching on at the "maximum" sensitivity, in a fresh home
// each time. What the X server shows over the clip and the activity file it
// leaves are checked against what happens in the clip. Skipped without the
// vision models (tools/setup/models.sh).
//
// Every clip opens with the user alone at the desk for at least 4 s before
// anything else happens: with a fresh home the user's face is learned there.
#include <QCoreApplication>

#include "watcher/clips/ClipRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using ClipRun::Sample;

// Seconds into a clip.
struct Span {
    double from, to;
};

struct Clip {
    const char* name;
    double length;
    // Covers on every screen at some moment in here; none when empty.
    std::optional<Span> coveredIn;
    // No cover at any moment in these.
    std::vector<Span> clearIn;
    // The activity file's counts after the clip.
    ClipRun::Counts counts;
};

void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name; }

// The clips' scripts are in make-clips.sh; the spans leave room for the
// sensitivity's dwell and release, the fades and the moment the first frame
// was taken in.
const Clip kClips[] = {
    // Looking at the screen; turned away from 8 s to 11 s and from 15 s to 16.5 s.
    {"user-alone", 20, std::nullopt, {{0, 19.6}}, {.passing = 0, .lookers = 0, .looks = 0}},
    // Someone steps in behind at 5 s, looks into the camera from 5.8 s to 9.8 s, gone at 10.6 s.
    {"looker", 16, Span{5.8, 10.8}, {{0, 5.0}, {13.0, 15.6}}, {.passing = 0, .lookers = 1, .looks = 1}},
    // Someone walks across the back from 4 s to 8 s, seen from the side.
    {"walker", 12, std::nullopt, {{0, 11.6}}, {.passing = 1, .lookers = 0, .looks = 0}},
    // An open palm held up from 5 s to 7.6 s, a fist from 9 s to 11.6 s.
    {"hands", 14, Span{5.0, 9.0}, {{0, 5.0}, {12.6, 13.6}}, {.looks = 0, .palms = 1, .fists = 1}},
    // The camera covered from 5 s to 6.5 s and again from 9.5 s to 11 s.
    {"covered", 14, Span{5.3, 9.5}, {{0, 5.0}, {12.0, 13.6}}, {.looks = 0, .covers = 2}},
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

std::string timeline(const std::vector<Sample>& samples)
{
    // The moments the picture changed: "+1.23" covers came, "-4.56" went.
    std::string text;
    bool covered = false;
    for (const Sample& s : samples) {
        if (s.covered == covered)
            continue;
        covered = s.covered;
        text += (covered ? " +" : " -") + std::to_string(s.at).substr(0, 5);
    }
    return text.empty() ? " (no cover)" : text;
}

TEST_P(ClipSession, CoversAndCountsFollowTheClip)
{
    const Clip& clip = GetParam();
    ClipRun::Session session(QString(PEEKLID_CLIPS_DIR) + "/" + clip.name + ".mkv");
    ASSERT_TRUE(session.start()) << "never watched through the clip";
    // Stops just before the clip would start over.
    const auto samples = session.watch(clip.length - 0.3);
    EXPECT_TRUE(session.stop()) << "did not exit cleanly on the termination signal";
    const std::string seen = "covers over the clip:" + timeline(samples);

    if (clip.coveredIn) {
        EXPECT_TRUE(ClipRun::anyBetween(samples, clip.coveredIn->from, clip.coveredIn->to,
                                        [](const Sample& s) { return s.everyScreen; }))
            << "no cover over every screen between " << clip.coveredIn->from << " s and " << clip.coveredIn->to
            << " s; " << seen;
    }
    for (const Span& span : clip.clearIn)
        EXPECT_FALSE(ClipRun::anyBetween(samples, span.from, span.to, [](const Sample& s) { return s.covered; }))
            << "a cover between " << span.from << " s and " << span.to << " s; " << seen;

    const ClipRun::Counts counts = session.counts();
    EXPECT_EQ(counts.looks, clip.counts.looks) << "looks";
    EXPECT_EQ(counts.lookers, clip.counts.lookers) << "lookers";
    EXPECT_EQ(counts.passing, clip.counts.passing) << "walked past";
    EXPECT_EQ(counts.palms, clip.counts.palms) << "palms";
    EXPECT_EQ(counts.fists, clip.counts.fists) << "fists";
    EXPECT_EQ(counts.covers, clip.counts.covers) << "covered camera";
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
