/*
 * Checks when the user's track is kept, lost, confirmed or given up. Each test sets up a World and
 * its YouState by hand, then passes one or more analyses to YouKeeping::run, which changes that
 * state in place. Tracks outlive the analysis that made them, because only World::see removes old
 * ones, so a face missing from a later picture still has a track with its old lastSeen.
 */
#include "watcher/identity/you/YouKeeping.h"

#include "watcher/identity/YouWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace YouWorld;
using Prints::corner;

Face faceOf(int64_t id, double x = 0.5)
{
    // The box is 0.1 wide: x = 0.5 spans 0.45 to 0.55 and x = 0.8 spans 0.75 to 0.85, so the two
    // do not overlap.
    return face(id, faceAt(x, 0.5, 0.1));
}

void keep(World& w, double now, const std::vector<Face>& faces)
{
    // Recognition::decide is not called, so judgements, marks and counts are the ones the test put
    // on the track.
    YouKeeping::run(w.analyse(now, faces), w.you(), w.identity);
}

TEST(YouKeeping, TheUserIsLostOnceUnseenFor08Seconds)
{
    struct Case {
        const char* what;
        // 0.75 and 0.875 are exact in binary, so 10 + unseen can be compared with EXPECT_EQ.
        double unseen;
        std::vector<Face> inView;
        bool kept;
        bool gone;
    };
    const Case cases[] = {
        {"seen 0.75 s ago", 0.75, {}, true, false},
        {"unseen 0.875 s, an empty picture", 0.875, {}, false, true},
        {"unseen 0.875 s, a head by body pose left", 0.875, {faceOf(2).head()}, false, true},
        {"unseen 0.875 s, another face in view", 0.875, {faceOf(2, 0.8)}, false, false},
    };
    for (const Case& c : cases) {
        World w;
        w.analyse(10, {faceOf(1)});
        w.you().youID = 1;
        // Starts out true so that the check below can tell a reset from a flag left alone.
        w.you().othersSinceGone = true;
        keep(w, 10 + c.unseen, c.inView);
        EXPECT_EQ(w.you().youID.has_value(), c.kept) << c.what;
        EXPECT_EQ(w.you().youGone.has_value(), c.gone) << c.what;
        if (c.gone) {
            // The time kept is that of the analysis that noticed the loss, 10.875, not the last
            // sighting at 10.
            EXPECT_EQ(*w.you().youGone, 10 + c.unseen) << c.what;
            EXPECT_FALSE(w.you().othersSinceGone) << c.what;
        }
    }
}

TEST(YouKeeping, TwoFacesAtOnceAfterTheUserLeft)
{
    World w;
    w.you().youGone = 5;
    keep(w, 10, {faceOf(1), faceOf(2).head()});
    EXPECT_FALSE(w.you().othersSinceGone) << "a head is not a face";
    keep(w, 11, {faceOf(1), faceOf(2, 0.8)});
    EXPECT_TRUE(w.you().othersSinceGone);
}

TEST(YouKeeping, AProbationEndsByItsPrints)
{
    struct Case {
        const char* what;
        int others;
        // With two others only the first number decides: 0.95 confirms although the second is 0.3.
        // With three the two are compared: 0.44 against 0.5 rejects, 0.46 against 0.5 leaves it
        // open.
        std::optional<WatchTrack::Judgement> judged;
        std::optional<bool> forced;
        double now;
        bool confirmed;
        bool goesOn;
    };
    const Case cases[] = {
        {"few others: 0.95 is recognised", 2, {{0.95f, 0.3f}}, {}, 11, true, false},
        {"few others: 1.1 is someone else", 2, {{1.1f, 1.3f}}, {}, 11, false, false},
        {"few others: 1.0 goes on", 2, {{1.0f, 1.3f}}, {}, 14, false, true},
        {"few others: 1.0 for more than 5 s", 2, {{1.0f, 1.3f}}, {}, 15.5, false, false},
        {"not printed yet", 2, {}, {}, 14, false, true},
        {"more others: nearer the user", 3, {{0.7f, 0.75f}}, {}, 11, true, false},
        {"more others: much nearer someone else", 3, {{0.5f, 0.44f}}, {}, 11, false, false},
        {"more others: a little nearer someone else", 3, {{0.5f, 0.46f}}, {}, 11, false, true},
        {"marked This Is Me", 0, {}, true, 11, true, false},
        {"marked This Is Not Me", 0, {{0.1f, 0.9f}}, false, 11, false, false},
    };
    for (const Case& c : cases) {
        World w;
        for (int i = 0; i < c.others; ++i)
            w.identity.addOther(corner(i), 0);
        w.analyse(10, {faceOf(1)});
        w.you().maybeYouID = 1;
        // The probation's clock starts here: now = 14 is 4 s in, 15.5 is 5.5 s in and past the
        // limit.
        w.you().maybeYouSince = 10;
        w.track(1)->lastJudge = c.judged;
        w.track(1)->forced = c.forced;
        keep(w, c.now, {faceOf(1)});
        EXPECT_EQ(w.you().youID == 1, c.confirmed) << c.what;
        // Neither confirmed nor going on means the face was rejected.
        EXPECT_EQ(w.you().maybeYouID == 1, c.goesOn) << c.what;
    }
}

TEST(YouKeeping, AProbationEndsWhenItsFaceIsGone)
{
    World w;
    w.analyse(10, {faceOf(1)});
    w.you().maybeYouID = 1;
    w.you().maybeYouSince = 10;
    keep(w, 10.75, {});
    EXPECT_EQ(w.you().maybeYouID, 1);
    keep(w, 10.875, {});
    EXPECT_FALSE(w.you().maybeYouID);
    w.you().maybeYouID = 7;
    keep(w, 11, {faceOf(1)});
    EXPECT_FALSE(w.you().maybeYouID) << "no such track";
}

TEST(YouKeeping, TheUserIsGivenUpByMarkOrByTwoPrintsLikeSomeoneElse)
{
    struct Case {
        const char* what;
        std::optional<bool> forced;
        int notYou;
        bool kept;
    };
    const Case cases[] = {
        {"one print like someone else", {}, 1, true},
        {"two prints like someone else", {}, 2, false},
        {"marked This Is Not Me", false, 0, false},
        {"marked This Is Me", true, 0, true},
    };
    for (const Case& c : cases) {
        World w;
        w.analyse(10, {faceOf(1)});
        w.you().youID = 1;
        w.track(1)->forced = c.forced;
        w.track(1)->notYouCount = c.notYou;
        // Track 1 is seen again in this very analysis, so being unseen cannot be what ends it.
        keep(w, 10.1, {faceOf(1)});
        EXPECT_EQ(w.you().youID.has_value(), c.kept) << c.what;
    }
}

}  // namespace
