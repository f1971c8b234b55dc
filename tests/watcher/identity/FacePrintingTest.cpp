/*
 * Runs the face printing step alone on a scripted world and checks which faces get a print and
 * what that print does to the track. The step spends a small budget on the faces that are due,
 * judges their prints against the profile, and moves the votes and counters of their tracks. While
 * the user is seated it also feeds other faces to the profile. Tracks, the state of the user and
 * the identity live in the World, so a test can set them between steps.
 */
#include "watcher/identity/prints/FacePrinting.h"

#include "watcher/identity/YouWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace YouWorld;
using Prints::beside;
using Prints::corner;

// A world whose profile is ready: the user's prints are corners 0...5, so a
// print `beside` corner 0 lies exactly that far from the user.
struct Ready : World {
    Ready()
    {
        for (int k = 0; k < 6; ++k)
            identity.addYou(corner(k), 0);
    }
};

// The printing step alone.
void printStep(World& w, double now, const std::vector<Face>& faces)
{
    // The FacePrinting is new for each step, so what carries over, such as votes and print times,
    // is held by the tracks of the World.
    FacePrinting printing;
    printing.run(w.analyse(now, faces), w.recognition.seatRadius(), w.you(), w.identity);
}

// A distance of 1.3 lies beyond 1.235, which is 1.3 times the limit of 0.95, so this print is
// clearly unlike the user and not merely outside the limit.
Face stranger(int64_t id, double x, double w = 0.1)
{
    return face(id, faceAt(x, 0.5, w), beside(corner(0), 1.3f, 11));
}

Face yourFace(int64_t id, double x, double w = 0.1)
{
    return face(id, faceAt(x, 0.5, w), beside(corner(2), 0.1f, 11));
}

TEST(FacePrinting, TwoPrintsAnAnalysisTheLeastPrintedFirst)
{
    Ready w;
    const std::vector<Face> three = {stranger(1, 0.2), stranger(2, 0.5), stranger(3, 0.8)};
    printStep(w, 10, three);
    EXPECT_EQ(w.track(1)->prints, 1);
    EXPECT_EQ(w.track(2)->prints, 1);
    EXPECT_EQ(w.track(3)->prints, 0) << "the budget is spent";
    // Tracks 1 and 2 were both last printed at 10, so either may take the second place. The test
    // checks only their sum: 1 + 1 + 1 = 3.
    printStep(w, 10.7, three);
    EXPECT_EQ(w.track(3)->prints, 1) << "the unprinted one first";
    EXPECT_EQ(w.track(1)->prints + w.track(2)->prints, 3) << "then the longest unprinted of the rest";
}

TEST(FacePrinting, WhichFacesArePrinted)
{
    struct Case {
        const char* what;
        Face face;
        std::optional<int64_t> youID;
        std::optional<bool> forced;
        std::optional<int64_t> maybeYouID;
        double lastPrintTime;
        bool printed;
    };
    const Face frontal = stranger(1, 0.5, 0.1);
    const Case cases[] = {
        {"a frontal face", frontal, {}, {}, {}, WatchTrack::never, true},
        {"printed 0.5 s ago", frontal, {}, {}, {}, 9.5, false},
        {"a face turned 40 degrees", frontal.turned(40), {}, {}, {}, WatchTrack::never, false},
        {"turned 40 degrees, on probation", frontal.turned(40), {}, {}, 1, WatchTrack::never, true},
        {"turned 55 degrees, on probation", frontal.turned(55), {}, {}, 1, WatchTrack::never, false},
        {"a head found by body pose", frontal.head(), {}, {}, {}, WatchTrack::never, false},
        {"the user recognised away from the desk", stranger(1, 0.5, 0.05).turned(40), 1, {}, {}, 9, true},
        {"the user recognised, printed 0.8 s ago", frontal, 1, {}, {}, 9.2, false},
        {"the user recognised at the desk", stranger(1, 0.5, 0.2), 1, {}, {}, WatchTrack::never, false},
        {"the user by mark", frontal, 1, true, {}, WatchTrack::never, false},
    };
    for (const Case& c : cases) {
        Ready w;
        w.you().youID = c.youID;
        w.you().maybeYouID = c.maybeYouID;
        // This step is here to create the track, which must exist before its mark and print time
        // can be set. Its print count is then wound back to 0, so a count of 1 at the end means
        // that the step at 10 printed.
        printStep(w, 1, {c.face});
        w.track(1)->forced = c.forced;
        w.track(1)->prints = 0;
        w.track(1)->lastPrintTime = c.lastPrintTime;
        printStep(w, 10, {c.face});
        EXPECT_EQ(w.track(1)->prints == 1, c.printed) << c.what;
    }
}

// An attempt that yields nothing still counts and sets the print time; otherwise a face the
// printer fails on would stay the least printed and keep taking a place from the others.
TEST(FacePrinting, AFailedPrintSpendsTheBudgetAndCounts)
{
    Ready w;
    Face noPrint = stranger(1, 0.2);
    noPrint.print.reset();
    printStep(w, 10, {noPrint, stranger(2, 0.5), stranger(3, 0.8)});
    EXPECT_EQ(w.track(1)->prints, 1);
    EXPECT_EQ(w.track(1)->lastPrintTime, 10);
    EXPECT_FALSE(w.track(1)->lastPrint);
    EXPECT_EQ(w.track(1)->youVotes, 0);
    EXPECT_EQ(w.track(3)->prints, 0);
}

// After the first print the old vote keeps 0.6 of its weight and the new judgement adds or takes
// 0.4: 0.6 x 0.6 + 0.4 = 0.76, then 0.6 x 0.76 - 0.4 = 0.056. One contrary print therefore does
// not turn the vote negative here.
TEST(FacePrinting, VotesSmoothTheJudgements)
{
    Ready w;
    Face face = yourFace(1, 0.5);
    printStep(w, 10, {face});
    EXPECT_DOUBLE_EQ(w.track(1)->youVotes, 0.6) << "the first print counts 0.6";
    ASSERT_TRUE(w.track(1)->lastJudge);
    EXPECT_NEAR(w.track(1)->lastJudge->you, 0.1, 1e-6);
    printStep(w, 11, {face});
    EXPECT_DOUBLE_EQ(w.track(1)->youVotes, 0.76);
    face.print = beside(corner(0), 1.3f);
    printStep(w, 12, {face});
    EXPECT_NEAR(w.track(1)->youVotes, 0.056, 1e-12);
}

TEST(FacePrinting, NothingIsJudgedBeforeTheProfileIsReady)
{
    World w;
    printStep(w, 10, {stranger(1, 0.5)});
    EXPECT_EQ(w.track(1)->prints, 1);
    EXPECT_TRUE(w.track(1)->lastPrint);
    EXPECT_FALSE(w.track(1)->lastJudge);
    EXPECT_EQ(w.track(1)->youVotes, 0);
}

// With the user in the seat, a face that does not match must be someone else, so its vote goes
// straight to -1 and its print joins the others. A face within the limit is voted on as usual and
// kept out of them, or the profile would hold a likeness of the user as another person.
TEST(FacePrinting, WhileTheUserIsSeatedOtherFacesTeachTheProfile)
{
    struct Case {
        const char* what;
        FeaturePrint print;
        double votes;
        int others;
    };
    const Case cases[] = {
        {"a stranger", beside(corner(0), 1.3f), -1, 1},
        {"a face within the limit", beside(corner(3), 0.2f), 0.6, 0},
    };
    for (const Case& c : cases) {
        Ready w;
        w.you().youSeated = true;
        printStep(w, 10, {face(1, faceAt(0.2, 0.5, 0.08), c.print)});
        EXPECT_DOUBLE_EQ(w.track(1)->youVotes, c.votes) << c.what;
        EXPECT_EQ(w.identity.othersCount(), c.others) << c.what;
    }
    World filling;
    filling.you().youSeated = true;
    printStep(filling, 10, {face(1, faceAt(0.2, 0.5, 0.08), beside(corner(3), 0.2f))});
    EXPECT_EQ(filling.track(1)->youVotes, -1) << "before the profile is ready, everyone else";
    EXPECT_EQ(filling.identity.othersCount(), 1);
}

// The print is a stranger's both times, so a vote of 1 can come only from the mark.
TEST(FacePrinting, MarksDecideTheVote)
{
    for (const bool forced : {true, false}) {
        Ready w;
        printStep(w, 1, {stranger(1, 0.5)});
        w.track(1)->forced = forced;
        printStep(w, 2, {stranger(1, 0.5)});
        EXPECT_EQ(w.track(1)->youVotes, forced ? 1 : -1);
    }
}

TEST(FacePrinting, ADeskFaceWhileTheUserIsNotSeated)
{
    // The limit is 0.95: clearly unlike the user is beyond 1.235.
    Ready w;
    const QRectF desk = faceAt(0.5, 0.5, 0.1);  // the seat radius is 0.08
    printStep(w, 10, {face(1, desk, beside(corner(0), 1.3f))});
    EXPECT_EQ(w.track(1)->deskNotYou, 1);
    // 1.2 is past the limit of 0.95 but short of 1.235, so the count neither grows nor resets.
    printStep(w, 11, {face(1, desk, beside(corner(0), 1.2f))});
    EXPECT_EQ(w.track(1)->deskNotYou, 1) << "unlike, but not clearly";
    printStep(w, 12, {face(1, desk, beside(corner(0), 1.3f, 1))});
    EXPECT_EQ(w.track(1)->deskNotYou, 2);
    EXPECT_TRUE(YouState::ruledOut(*w.track(1)));
    printStep(w, 13, {face(1, desk, beside(corner(2), 0.2f))});
    EXPECT_EQ(w.track(1)->deskNotYou, 0) << "a print of the user clears it";
}

// At 0.5 the print is well within the limit, so only the comparison with others can speak against
// it. An other at 0.25, half as far, counts against the track, while one at 0.35 does not. With
// two others known nothing is counted.
TEST(FacePrinting, TheUserPrintingLikeSomeoneElse)
{
    struct Case {
        const char* what;
        int others;
        float toOthers;  // distance from the print to the nearest other
        int notYou;
    };
    // The print lies 0.5 from the user.
    const Case cases[] = {
        {"much nearer someone else", 3, 0.25f, 1},
        {"only somewhat nearer someone else", 3, 0.35f, 0},
        {"too few others to tell", 2, 0.25f, 0},
    };
    for (const Case& c : cases) {
        Ready w;
        const FeaturePrint print = beside(corner(0), 0.5f);
        w.identity.addOther(beside(print, c.toOthers, 1), 0);
        for (int i = 1; i < c.others; ++i)
            w.identity.addOther(corner(10 + i), 0);
        w.you().youID = 1;
        printStep(w, 10, {face(1, faceAt(0.5, 0.5, 0.05), print)});
        EXPECT_EQ(w.track(1)->notYouCount, c.notYou) << c.what;
        EXPECT_FALSE(w.track(1)->lastJudge) << c.what;
        EXPECT_EQ(w.track(1)->youVotes, 0) << c.what << ": the user's own vote does not move";
        EXPECT_EQ(w.logged("#1, taken for you, prints like someone else (0.50 to you, 0.25 to others)"),
                  c.notYou == 1)
            << c.what;
    }
}

}  // namespace
