/*
 * Checks which face YouChoice::run takes for the user and what it then records: the seat, the
 * profile, the user's body, the last place and the pose. A test sets the state in w.you() by hand
 * and often calls w.analyse at an earlier time first, because a track must exist before its votes,
 * marks or counters can be set. `choose` then analyses the same faces again and runs the choice on
 * those tracks. Face widths matter throughout: a face as wide as the seat radius or wider counts
 * as being at the desk, so narrow faces are used to test the other ways of being chosen.
 */
#include "watcher/identity/you/YouChoice.h"

#include "watcher/identity/YouWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace YouWorld;
using Prints::beside;
using Prints::corner;

// Analyses one frame at `now` and makes one choice from it. The user state and the profile live in
// `w`, so successive calls build on each other, and most tests read the result there rather than
// from the returned outcome.
YouChoice::Outcome choose(World& w, double now, const std::vector<Face>& faces, std::vector<QRectF> bodies = {})
{
    return YouChoice::run(w.analyse(now, faces, std::move(bodies)), w.recognition.seatRadius(), w.you(), w.identity);
}

// The six corners lie about 14.1 apart, so they are distinct views. Tests that need a face at an
// exact distance from the user measure it from corner(0), as the other corners are too far off to
// matter.
void makeReady(World& w)
{
    for (int k = 0; k < 6; ++k)
        w.identity.addYou(corner(k), 0);
}

// Puts a finished seat in place without running many frames. The radius is 0.6 of the width, so
// the default 0.2 makes faces from 0.12 on desk faces; without any samples the radius is 0.08.
void settleSeat(World& w, double width = 0.2)
{
    w.you().seat.width = width;
    w.you().seat.centre = {0.5, 0.5};
    w.you().seat.samples = 100;
}

// The face is 0.05 wide, below the starting radius of 0.08, so its votes must choose it. With no
// seat sample yet there is no width to compare it with, and its own width becomes the seat's.
TEST(YouChoice, OnFirstUseTheFirstUserIsSeatedWhateverTheSize)
{
    World w;
    w.analyse(9, {face(1, faceAt(0.5, 0.5, 0.05), corner(0))});
    w.track(1)->youVotes = 0.6;
    const auto outcome = choose(w, 10, {face(1, faceAt(0.5, 0.5, 0.05), corner(0))});
    EXPECT_EQ(w.you().youID, 1) << "by its votes";
    EXPECT_TRUE(w.you().youSeated);
    EXPECT_EQ(w.you().seat.samples, 1);
    EXPECT_DOUBLE_EQ(w.you().seat.width, 0.05);
    EXPECT_EQ(w.identity.count(), 2) << "learned: a near and a far print";
    EXPECT_TRUE(outcome.countChanged);
    EXPECT_EQ(w.you().lastCount, 2);
}

TEST(YouChoice, AFaceAwayFromTheSeatIsNotSeatedNorLearned)
{
    World w;
    settleSeat(w);
    w.you().youID = 1;
    choose(w, 10, {face(1, faceAt(0.5, 0.5, 0.11), corner(0))});
    EXPECT_FALSE(w.you().youSeated) << "0.11 is below 0.6 x 0.2";
    EXPECT_EQ(w.you().seat.samples, 100);
    EXPECT_EQ(w.you().seat.width, 0.2);
    EXPECT_TRUE(w.printer.printSearches().empty()) << "not learned";
    // Exactly on the radius, which still counts as at the desk: the seat takes one more sample.
    choose(w, 11, {face(1, faceAt(0.5, 0.5, 0.12), corner(0))});
    EXPECT_TRUE(w.you().youSeated);
    EXPECT_EQ(w.you().seat.samples, 101);
}

// Being seated and being learned are separate: a face turned by 40 still sits at the desk, but
// adds nothing to the profile.
TEST(YouChoice, OnlyAGoodViewOfTheSeatedUserIsLearned)
{
    World w;
    w.you().youID = 1;
    choose(w, 10, {face(1, faceAt(0.5, 0.5, 0.2), corner(0)).turned(40)});
    EXPECT_TRUE(w.you().youSeated);
    EXPECT_EQ(w.identity.count(), 0);
    // Brings the track up to date so that it can be marked between two choices. The face now looks
    // straight ahead, which leaves the mark as the reason why it is not learned.
    w.analyse(10.5, {face(1, faceAt(0.5, 0.5, 0.2), corner(0))});
    w.track(1)->forced = false;
    choose(w, 11, {face(1, faceAt(0.5, 0.5, 0.2), corner(0))});
    EXPECT_EQ(w.identity.count(), 0) << "marked This Is Not Me";
}

TEST(YouChoice, LearningCountsPrintsUnlikeTheSeatedUser)
{
    World w;
    makeReady(w);
    const FeaturePrint unlike = beside(corner(0), 1.6f);
    // Moved along a second free axis, this print is 0.5 from `unlike` and about 1.68 from
    // corner(0), so `unlike` is nearer to someone else than to the user's 1.6.
    w.identity.addOther(beside(unlike, 0.5f, 1), 0);
    w.you().youID = 1;
    w.analyse(9, {face(1, faceAt(0.5, 0.5, 0.2))});
    // Starting at 1 shows that the count goes up from where it was, and that a single print at
    // 0.2, within the limit of 0.95, takes it back to 0 rather than down by one.
    w.track(1)->notYouCount = 1;
    // 1.6 from the user, beyond 1.6 x 0.95, and nearer someone else.
    choose(w, 10, {face(1, faceAt(0.5, 0.5, 0.2), unlike)});
    EXPECT_EQ(w.track(1)->notYouCount, 2);
    choose(w, 11, {face(1, faceAt(0.5, 0.5, 0.2), beside(corner(0), 0.2f))});
    EXPECT_EQ(w.track(1)->notYouCount, 0) << "an accepted print clears it";
}

// With no seat samples the radius is 0.08, so of these faces the 0.07 one is too narrow, while
// 0.15 and 0.2 are desk faces. Among desk faces the widest wins, not the first in the list.
TEST(YouChoice, DeskFacesBeforeTheProfileIsReady)
{
    struct Case {
        const char* what;
        std::vector<Face> faces;
        int notYouOf2;  // notYouCount of track 2
        // The track expected as the user, empty when nobody should be taken.
        std::optional<int64_t> you;
    };
    const Face small = face(1, faceAt(0.2, 0.5, 0.07));
    const Face desk = face(2, faceAt(0.5, 0.5, 0.15));
    const Face wider = face(3, faceAt(0.8, 0.5, 0.2));
    const Case cases[] = {
        {"a face below the radius of 0.08", {small}, 0, {}},
        {"the widest desk face", {small, desk, wider}, 0, 3},
        {"a ruled-out desk face is passed over", {small, desk}, 2, {}},
        {"a head is not a desk face", {desk.head()}, 0, {}},
    };
    for (const Case& c : cases) {
        World w;
        w.analyse(9, c.faces);
        // Some cases have no second face, and then there is no track 2 to set.
        if (w.track(2))
            w.track(2)->notYouCount = c.notYouOf2;
        choose(w, 10, c.faces);
        EXPECT_EQ(w.you().youID, c.you) << c.what;
    }
}

TEST(YouChoice, OnceTheProfileIsReadyADeskFaceIsTheUserUnlessItsPrintsRuleItOut)
{
    // The user in other light prints unlike their profile, yet must not be
    // blurred by their own look: only prints clearly unlike the user count.
    struct Case {
        const char* what;
        double votes;
        // Clearly unlike prints are counted separately while the face is not taken for the user
        // (`deskNotYou`) and while it is (`notYouCount`). Either count rules the face out on its
        // own at 2; one such print is not enough, and negative votes alone do not matter here.
        int deskNotYou;
        int notYouCount;
        bool taken;
    };
    const Case cases[] = {
        {"never judged", 0, 0, 0, true},
        {"printed beyond the limit", -0.6, 0, 0, true},
        {"printed like the user", 0.6, 0, 0, true},
        {"once clearly unlike the user", -0.6, 1, 0, true},
        {"twice clearly unlike the user while the user was away", -0.6, 2, 0, false},
        {"twice clearly unlike the user while taken for the user", -0.6, 0, 2, false},
    };
    for (const Case& c : cases) {
        World w;
        makeReady(w);
        const Face desk = face(1, faceAt(0.5, 0.5, 0.2));
        w.analyse(9, {desk});
        w.track(1)->youVotes = c.votes;
        w.track(1)->deskNotYou = c.deskNotYou;
        w.track(1)->notYouCount = c.notYouCount;
        choose(w, 10, {desk});
        // An empty youID compares unequal to 1, so a case where nobody is taken needs no check of
        // its own.
        EXPECT_EQ(w.you().youID == 1, c.taken) << c.what;
    }
}

// 1.3 times the limit of 0.95 is 1.235, so 1.1 falls between the two bounds and 1.3 beyond both.
// In between, the print is too unsure to be used either way: the face keeps the place, but the
// profile and the counter stay as they were.
TEST(YouChoice, ADeskFaceTakenByItsPlaceIsLearnedOnlyWithinTheLimit)
{
    // Prints 1.1 from the user (beyond the limit of 0.95, within 1.3 x) and
    // 1.3 (beyond 1.3 x) from a face that no print or mark confirmed.
    struct Case {
        const char* what;
        float you;
        int notYouCount;
        bool confirmed;
        int added;
    };
    const Case cases[] = {
        {"within the limit: learned, and the vote confirms it", 0.5f, 0, true, 1},
        {"beyond the limit: neither learned nor held against it", 1.1f, 0, false, 0},
        {"clearly unlike the user: counted against it", 1.3f, 1, false, 0},
    };
    for (const Case& c : cases) {
        World w;
        makeReady(w);
        // Taken before the choice, because the choice itself may add a view.
        const int views = w.identity.count();
        // Moving along a free axis makes corner(0) the nearest view, at exactly this distance.
        const FeaturePrint look = beside(corner(0), c.you);
        choose(w, 10, {face(1, faceAt(0.5, 0.5, 0.2), look)});
        ASSERT_EQ(w.you().youID, 1) << c.what;
        EXPECT_EQ(w.track(1)->notYouCount, c.notYouCount) << c.what;
        EXPECT_EQ(w.track(1)->youVotes > 0, c.confirmed) << c.what;
        EXPECT_EQ(w.identity.count(), views + c.added) << c.what;
    }
}

// The faces are 0.05 wide, below the radius of 0.08, so no desk face can win before the votes are
// compared. Neither being a head nor a count of 2 unlike prints keeps track 2 from winning by
// votes.
TEST(YouChoice, ByVotesOrByMarkWhenNoOneSitsAtTheDesk)
{
    World w;
    const std::vector<Face> faces = {face(1, faceAt(0.2, 0.5, 0.05)), face(2, faceAt(0.5, 0.5, 0.05)).head(),
                                     face(3, faceAt(0.8, 0.5, 0.05))};
    w.analyse(9, faces);
    w.track(1)->youVotes = 0.44;
    w.track(2)->youVotes = 0.7;
    w.track(2)->notYouCount = 2;
    w.track(3)->youVotes = 0.5;
    choose(w, 10, faces);
    EXPECT_EQ(w.you().youID, 2) << "the highest votes, a head and ruled out as it is";

    // A new world, since the first choice has left its user and its votes behind.
    World marked;
    marked.analyse(9, faces);
    marked.track(3)->forced = true;
    marked.track(3)->youVotes = 1;
    marked.track(1)->youVotes = 0.3;
    choose(marked, 10, faces);
    EXPECT_EQ(marked.you().youID, 3);
}

TEST(YouChoice, AFaceComingBackWhereTheUserJustWas)
{
    // The user's face was last seen at (0.5, 0.55), 0.07 wide, at 10 s; faces
    // stay below the desk radius of 0.08 so that only the return can take them.
    struct Case {
        const char* what;
        Face face;
        double now;
        // When the earlier analysis creates the track, so its age at the choice is now -
        // firstSeen: 0.2 s counts as new, 1 s does not.
        double firstSeen;
        bool known;
        bool sitsThere;
        bool taken;
    };
    // The nearby faces are about 0.11 from the last place, the one across the picture about 0.45.
    // One second after the user was seen, a width of 0.025 against 0.07 (about 0.36 of it) is
    // refused; after three seconds 0.035, half the width, is accepted.
    const Case cases[] = {
        {"a new face nearby", face(2, faceAt(0.6, 0.5, 0.06)), 11, 10.8, false, false, true},
        {"a new face across the picture", face(2, faceAt(0.95, 0.5, 0.06)), 11, 10.8, false, false, false},
        {"a face seen for a second already", face(2, faceAt(0.6, 0.5, 0.06)), 11, 10, false, false, false},
        {"a new face much farther away", face(2, faceAt(0.6, 0.5, 0.025)), 11, 10.8, false, false, false},
        {"the same distance, later, may differ more", face(2, faceAt(0.6, 0.5, 0.035)), 13, 12.8, false, false,
         true},
        {"more than 4 s after the user was seen", face(2, faceAt(0.6, 0.5, 0.06)), 14.5, 14.3, false, false, false},
        {"a revived ghost", face(2, faceAt(0.6, 0.5, 0.06)), 11, 10.8, true, false, false},
        {"a small face where someone usually sits", face(2, faceAt(0.6, 0.5, 0.06)), 11, 10.8, false, true, false},
        {"a face turned away", face(2, faceAt(0.6, 0.5, 0.06)).turned(70), 11, 10.8, false, false, true},
    };
    for (const Case& c : cases) {
        World w;
        w.you().youLast = YouState::Seen{faceAt(0.5, 0.55, 0.07), 10};
        // Gives the same answer for whatever point is asked about, so the case does not depend on
        // where the face is.
        w.sitsThere = [&](QPointF) { return c.sitsThere; };
        w.analyse(c.firstSeen, {c.face});
        w.track(2)->known = c.known;
        choose(w, c.now, {c.face});
        EXPECT_EQ(w.you().youID == 2, c.taken) << c.what;
    }
}

TEST(YouChoice, TheNearestReturningFaceAndOnlyAFaceNotRuledOut)
{
    World w;
    w.you().youLast = YouState::Seen{faceAt(0.5, 0.55, 0.07), 10};
    // From the last place at (0.5, 0.55), face 4 is about 0.05 away, face 3 about 0.07 and face 2
    // about 0.16. Marking face 4 as not the user leaves face 3 as the nearest, although it is not
    // the first in the list.
    const std::vector<Face> faces = {face(2, faceAt(0.65, 0.5, 0.06)), face(3, faceAt(0.45, 0.5, 0.06)),
                                     face(4, faceAt(0.52, 0.5, 0.06))};
    w.analyse(10.8, faces);
    w.track(4)->forced = false;
    choose(w, 11, faces);
    EXPECT_EQ(w.you().youID, 3);
}

TEST(YouChoice, TheUsersBodyKeepsTheirPlaceWhileTheFaceIsHidden)
{
    World w;
    const QRectF body(0.3, 0.1, 0.4, 0.6);  // top at 0.7
    const QRectF wider(0.2, 0.05, 0.6, 0.7);
    const Face you = face(1, faceAt(0.5, 0.55, 0.2), corner(0));
    // The user is set beforehand so that the first choice has a face to tie a body to; later
    // frames follow that body without a face.
    w.you().youID = 1;
    choose(w, 10, {you}, {wider, body});
    ASSERT_TRUE(w.you().youBody);
    EXPECT_EQ(w.you().youBody->box, body) << "the narrowest body around the face";

    // The face is gone; the body moved a little.
    const QRectF moved = body.translated(0.05, 0);
    // The first body does not touch the user's old one, which starts at x = 0.3, while the moved
    // one covers most of it. List order must not decide.
    choose(w, 11, {}, {QRectF(0.0, 0.1, 0.1, 0.5), moved});
    EXPECT_EQ(w.you().youBody->box, moved) << "the body overlapping the user's most";
    ASSERT_TRUE(w.you().youLast);
    EXPECT_EQ(w.you().youLast->box, YouChoice::headOf(moved));
    EXPECT_EQ(w.you().youLast->time, 11);
    // The moved body spans 0.35 to 0.75, so its middle is 0.55 and the head reaches 0.08 to either
    // side. y grows upwards: the head's lower edge is 0.18 below the body's top at 0.7.
    const QRectF head = YouChoice::headOf(moved);
    EXPECT_NEAR(head.x(), 0.55 - 0.08, 1e-12);
    EXPECT_NEAR(head.y(), 0.7 - 0.18, 1e-12);
    EXPECT_NEAR(head.width(), 0.16, 1e-12);

    // A face shows up in the upper half of the body: the user is back.
    w.you().youID.reset();
    w.analyse(11, {face(2, faceAt(0.6, 0.55, 0.18))});
    w.track(2)->firstSeen = 5;  // not new: only the body zone can tell
    choose(w, 11.5, {face(2, faceAt(0.6, 0.55, 0.18))}, {moved});
    EXPECT_EQ(w.you().youID, 2);
}

// The body's middle is at y = 0.4 and the face is centred at 0.3. The other ways in are closed:
// 0.06 is below the desk radius of 0.08, and a track first seen at 5 s is not new at 10.25 s.
TEST(YouChoice, AFaceInTheLowerHalfOfTheBodyIsNotTheUserComingBack)
{
    World w;
    const QRectF body(0.3, 0.1, 0.4, 0.6);
    w.you().youBody = YouState::Seen{body, 10};
    w.you().youLast = YouState::Seen{YouChoice::headOf(body), 10};
    const Face low = face(2, faceAt(0.5, 0.3, 0.06));
    w.analyse(5, {low});
    choose(w, 10.25, {low}, {body});
    EXPECT_FALSE(w.you().youID);
}

TEST(YouChoice, ABodyFarFromTheUsersIsNotTheirs)
{
    struct Case {
        const char* what;
        QRectF body;
        // Seconds since the user's body was last seen. Old enough, even an overlapping body is no
        // longer taken for theirs.
        double age;
        bool followed;
    };
    const QRectF last(0.3, 0.1, 0.4, 0.6);
    const Case cases[] = {
        {"overlapping", last.translated(0.3, 0), 0.5, true},
        // A small box beside it, its centre 0.235 from the user's (0.6 x 0.4 = 0.24).
        {"apart, within 0.6 x the wider width", QRectF(0.705, 0.35, 0.06, 0.1), 0.5, true},
        {"apart, farther", last.translated(0.5, 0), 0.5, false},
        {"overlapping, but the user's body is 1.5 s old", last.translated(0.1, 0), 1.5, false},
    };
    for (const Case& c : cases) {
        World w;
        w.you().youBody = YouState::Seen{last, 10};
        choose(w, 10 + c.age, {}, {c.body});
        // youBody is read in the cases that are not followed too: a body that is not the user's
        // must leave the last known one in place, not clear it.
        EXPECT_EQ(w.you().youBody->box == c.body, c.followed) << c.what;
        // youLast starts empty, and only a followed body may place the hidden face; a stranger's
        // body must not.
        EXPECT_EQ(w.you().youLast.has_value(), c.followed) << c.what;
    }
}

// A settled seat lets the desk face take over whatever its votes, even at -0.6. Without one it
// needs better votes, and equal votes keep the current user; a mark takes over at 1 against 0.9.
// The user keeps the place when marked, even against another marked face, or when at the desk:
// 0.15 is above the settled radius of 0.12.
TEST(YouChoice, TakingOverTheUsersPlace)
{
    // The user (track 1) is recognised 0.05 wide, away from the desk; track 2
    // sits at the desk.
    struct Case {
        const char* what;
        bool settled;
        bool ready;
        double votes2;
        double votes1;
        std::optional<bool> forced2;
        std::optional<bool> forced1;
        double width1;
        bool takesOver;
    };
    const Case cases[] = {
        {"a seat not yet settled", false, false, 0, 0, {}, {}, 0.05, false},
        {"a settled seat", true, false, 0, 0, {}, {}, 0.05, true},
        {"a settled seat, a ready profile, printed beyond the limit", true, true, -0.6, 0, {}, {}, 0.05, true},
        {"a settled seat, a ready profile, like the user", true, true, 0.6, 0.6, {}, {}, 0.05, true},
        {"better votes", false, true, 0.5, 0.3, {}, {}, 0.05, true},
        {"no better votes", false, true, 0.5, 0.5, {}, {}, 0.05, false},
        {"marked This Is Me", false, true, 1, 0.9, true, {}, 0.05, true},
        {"the user marked This Is Me", true, false, 1, 0, true, true, 0.05, false},
        {"the user at the desk", true, false, 0, 0, {}, {}, 0.15, false},
        {"ruled out", true, false, 0, 0, false, {}, 0.05, false},
    };
    for (const Case& c : cases) {
        World w;
        if (c.settled)
            settleSeat(w);
        if (c.ready)
            makeReady(w);
        const std::vector<Face> faces = {face(1, faceAt(0.2, 0.5, c.width1)), face(2, faceAt(0.5, 0.5, 0.2))};
        w.analyse(9, faces);
        // Makes track 1 the current user, so the choice is about replacing a user and not about
        // finding one.
        w.you().youID = 1;
        w.track(1)->youVotes = c.votes1;
        w.track(1)->forced = c.forced1;
        w.track(2)->youVotes = c.votes2;
        w.track(2)->forced = c.forced2;
        choose(w, 10, faces);
        EXPECT_EQ(w.you().youID, c.takesOver ? 2 : 1) << c.what;
        // The message must come with a takeover and stay out otherwise, so a face that keeps its
        // place is not logged as a change.
        EXPECT_EQ(w.logged("#2 is you (at your desk, or recognised), not #1"), c.takesOver) << c.what;
    }
}

// Probation sets maybeYouID, not youID. The face is 0.05 wide so that it is not taken as a desk
// face instead. The 180 s limit is inclusive, and a head does not count as a second face.
TEST(YouChoice, ASingleNewcomerAfterTheUserLeftIsOnProbation)
{
    struct Case {
        const char* what;
        std::vector<Face> faces;
        double gone;
        bool othersSinceGone;
        double firstSeen;
        bool known;
        std::optional<bool> forced;
        bool probation;
    };
    const Face door = face(1, faceAt(0.15, 0.6, 0.05));
    const Case cases[] = {
        {"one new face 20 s after", {door}, 20, false, 29.8, false, {}, true},
        {"180 s after", {door}, 180, false, 29.8, false, {}, true},
        {"181 s after", {door}, 181, false, 29.8, false, {}, false},
        {"two faces seen since", {door}, 20, true, 29.8, false, {}, false},
        {"two faces now", {door, face(2, faceAt(0.85, 0.6, 0.05))}, 20, false, 29.8, false, {}, false},
        {"a face seen for half a second", {door}, 20, false, 29.5, false, {}, false},
        {"a revived ghost", {door}, 20, false, 29.8, true, {}, false},
        {"marked This Is Not Me", {door}, 20, false, 29.8, false, false, false},
        {"one face and a head", {door, face(2, faceAt(0.85, 0.6, 0.05)).head()}, 20, false, 29.8, false, {}, true},
    };
    for (const Case& c : cases) {
        World w;
        // The choice is made at 30 s, so for 180 s the user left at -150; only the difference
        // counts.
        w.you().youGone = 30 - c.gone;
        w.you().othersSinceGone = c.othersSinceGone;
        w.analyse(c.firstSeen, c.faces);
        w.track(1)->known = c.known;
        w.track(1)->forced = c.forced;
        choose(w, 30, c.faces);
        EXPECT_EQ(w.you().maybeYouID == 1, c.probation) << c.what;
        // The cases on probation left either 20 or 180 s ago, so these two texts cover them.
        if (c.probation) {
            EXPECT_EQ(w.you().maybeYouSince, 30) << c.what;
            EXPECT_TRUE(w.logged("face back into an empty picture " + std::string(c.gone == 20 ? "20.0" : "180.0") +
                                 " s after you left: probably you, checking"))
                << c.what;
        }
    }
}

// One track is followed over four frames. Seeing the user again clears youGone, and a value the
// new frame lacks, such as the pitch at 10.25 s, keeps its last known number instead of becoming
// empty.
TEST(YouChoice, TheUsersPoseAndRecentYaws)
{
    World w;
    w.you().youID = 1;
    w.you().youGone = 3;
    Face you = face(1, faceAt(0.5, 0.5, 0.05));
    you.yaw = 10;
    you.pitch = 5;
    choose(w, 10, {you});
    EXPECT_FALSE(w.you().youGone);
    you.yaw = 12;
    you.pitch.reset();
    you.roll = 33;
    choose(w, 10.25, {you});
    EXPECT_EQ(w.you().youPose.yaw, 12);
    EXPECT_EQ(w.you().youPose.pitch, 5) << "the last known pitch";
    EXPECT_EQ(w.you().youPose.roll, 33) << "the tilt the frame side fits by";
    you.yaw = 14;
    choose(w, 10.375, {you});
    // At 10.375 s the trail reaches back to 10.025 s, so the yaw of 10 from 10 s has dropped out
    // while 12 and 14 remain. The size is asserted first because front() needs an entry.
    ASSERT_EQ(w.you().yawTrail.size(), 2u) << "only the last 0.35 s";
    EXPECT_EQ(w.you().yawTrail.front().yaw, 12);

    // A head by body pose has no yaw: only the place moves.
    const Face head = face(1, faceAt(0.4, 0.5, 0.06)).head();
    choose(w, 10.5, {head});
    EXPECT_EQ(w.you().youLast->box, head.box);
    EXPECT_EQ(w.you().youPose.yaw, 14);
    EXPECT_EQ(w.you().yawTrail.size(), 2u);
    EXPECT_FALSE(w.you().youSeated) << "a head is not seated";
}

}  // namespace
