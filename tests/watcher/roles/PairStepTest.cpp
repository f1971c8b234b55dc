/*
 * Drives PairStep through RolesWorld, one face and one track at a time, and checks both what a
 * pass returns and what it leaves behind. The role table starts from a face that would be caught
 * and changes a few inputs, so a row shows which rule takes precedence. The later tests repeat
 * passes on the same track, because evidence, streak, catches and the last alert build up there,
 * while spots and the day's counts build up in the world. Passes on a track therefore run in time
 * order, and a separate scenario starts with a fresh track.
 */
#include "RolesWorld.h"

#include "watcher/verdict/WatchVerdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Role = WatchFace::Role;

// One pass for a track first seen 1 s ago whose look built up 0.4 s of
// evidence, taken 0.05 s after its last pass.
struct RoleCase {
    // Also becomes the last part of the generated test's name, so GoogleTest needs it to be unique
    // in the table and made of letters, digits and underscores.
    const char* name;
    // Runs after the shared set-up and just before the pass, so a row can override the world, the
    // track or the face.
    std::function<void(RolesWorld&, WatchTrack&, WatchMeasure&)> arrange;
    // None: no record at all.
    std::optional<Role> role;
    QString label;
    QString card;
    QString detail;
    // Judged as a person (its evidence goes on).
    bool person = false;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// RoleCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RoleCase& c, std::ostream* out) { *out << c.name; }

class PairStepRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(PairStepRoles, DecideWhatTheFaceIs)
{
    const RoleCase& c = GetParam();
    RolesWorld world;
    WatchMeasure m = lookingFace();
    WatchTrack track = RolesWorld::track(m, 100, 7);
    track.evidence = 0.4;
    // The pass at 101 thus adds 0.05 s of looking to the 0.4 s, which is why the caught rows read
    // "evidence 0.45 s".
    track.lastUpdate = 100.95;
    c.arrange(world, track, m);

    const PairStep::Outcome out = world.step(m, track, 101);

    EXPECT_EQ(out.face.has_value(), c.role.has_value());
    // The comparison above does not end the test when it fails, so both optionals are tested again
    // before they are read.
    if (out.face && c.role) {
        EXPECT_EQ(out.face->role, *c.role);
        EXPECT_EQ(out.face->id, 7);
        EXPECT_EQ(out.face->box, m.box);
        EXPECT_EQ(out.face->label, c.label);
        EXPECT_EQ(out.face->card, c.card);
        EXPECT_EQ(out.face->aim.has_value(), c.person);
    }
    EXPECT_EQ(out.detail, c.detail);
    EXPECT_FALSE(out.spotsChanged);
    if (c.person) {
        EXPECT_TRUE(out.caught);
        // This holds even for rows whose face appeared 0.1 s ago: a catch counts the person at
        // once, without the half second an uncaught face has to stay.
        EXPECT_EQ(world.today().people, 1);
    } else {
        EXPECT_FALSE(out.caught);
        EXPECT_EQ(track.evidence, c.role ? 0 : 0.4) << "the user and spots hold no evidence; a held-back face keeps it";
        EXPECT_EQ(world.today().people, 0) << "only a person is counted";
        EXPECT_EQ(track.lastAlert, WatchTrack::never);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairStepRoles,
    ::testing::Values(
        RoleCase{"userAtTheDesk",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure&) {
                     // The face is the user because youID equals the track's id; votes and
                     // judgement only show up in the card. The next row has votes of -1 and is
                     // still the user. Being seated changes the wording, not the role.
                     w.youID = 7;
                     w.youSeated = true;
                     t.youVotes = 2.5;
                     t.lastJudge = WatchTrack::Judgement{0.31f, 0.62f};
                 },
                 Role::you, "You · 1.0 m", "#7 you at the desk · 1.0 m · votes +2.5 · id 0.31/0.62",
                 "#7 you w0.105 d1.0 yaw+0 turn+0 eyes-"},
        RoleCase{"userAwayFromTheDesk",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure& m) {
                     w.youID = 7;
                     t.youVotes = -1;
                     // These values need rounding in the detail: -12.4 reads yaw-12 and 0.288
                     // reads 0.29, while a turn of 3 gets a plus sign.
                     m.yaw = -12.4;
                     m.turn = 3;
                     m.eyes = WatchMeasure::Pair{0.31, 0.288};
                 },
                 Role::you, "You (recognised) · 1.0 m", "#7 you away · 1.0 m · votes -1.0 · id -",
                 "#7 you-away w0.105 d1.0 yaw-12 turn+3 eyes0.31/0.29"},
        RoleCase{"userOnProbation", [](RolesWorld& w, WatchTrack&, WatchMeasure&) { w.maybeYouID = 7; }, Role::you,
                 "You? (checking)", "#7 probably you, back into an empty picture: checking", "#7 maybe-you"},
        RoleCase{"newcomerHeldBackWhileTheProfileMayKnowThem",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure&) {
                     // At 0.25 s in the picture the face is still inside the 0.3 s hold-back,
                     // which applies with a ready profile, no user in the picture and no print
                     // judged. The pass then returns neither record nor text and leaves the
                     // evidence at 0.4. Each of the four hold-back rows further down drops one of
                     // these conditions.
                     w.profileReady = true;
                     t.firstSeen = 100.75;
                 },
                 std::nullopt, {}, {}, {}},
        RoleCase{"chosenSpotIsIgnored",
                 [](RolesWorld& w, WatchTrack&, WatchMeasure& m) { w.spots = {{m.box.adjusted(0.01, 0, 0.01, 0), false}}; },
                 Role::ignored, "Ignored spot", "#7 ignored spot", "#7 ignored"},
        RoleCase{"chosenSpotIsIgnoredEvenWithLife",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure& m) {
                     // False marks a spot that was chosen, not learned. A sign of life leaves it
                     // in place, whereas a learned one is forgotten.
                     w.spots = {{m.box, false}};
                     t.showedLife = true;
                 },
                 Role::ignored, "Ignored spot", "#7 ignored spot", "#7 ignored"},
        RoleCase{"learnedPictureWithoutLife",
                 [](RolesWorld& w, WatchTrack&, WatchMeasure& m) {
                     // The first spot lies in a corner away from the face, so the search must go
                     // on to the second and take the learned flag from the spot that matches.
                     w.spots = {{QRectF(0, 0, 0.05, 0.05), false}, {m.box, true}};
                 },
                 Role::picture, "A picture? Ignored", "#7 picture (no sign of life for 30 s)", "#7 picture"},
        RoleCase{"holdBackEndsAt03Seconds",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure&) {
                     // The age is 0.3125 s, which binary floating point holds exactly, so rounding
                     // cannot decide on which side of 0.3 s this row falls.
                     w.profileReady = true;
                     t.firstSeen = 100.6875;  // just over 0.3 s ago
                 },
                 Role::looking, "Looking on the built-in screen · 1.0 m",
                 "#7 face · 1.0 m · head +0° · tilt +0° · eyes 0.30 · → on the built-in screen · evidence 0.45 s · "
                 "caught 1× · id -",
                 "#7 face w0.105 x0.50 d1.0 yaw+0 turn+0 pitch+0.00 open0.30 pupil- aim+0.00 LOOK ev0.45 c1 id -",
                 true},
        RoleCase{"noHoldBackWhileTheUserIsInThePicture",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure&) {
                     w.profileReady = true;
                     // The user is another track, so this face cannot turn out to be them and has
                     // no reason to wait, although it came 0.1 s ago.
                     w.youID = 99;
                     t.firstSeen = 100.9;
                 },
                 Role::looking, "Looking on the built-in screen · 1.0 m",
                 "#7 face · 1.0 m · head +0° · tilt +0° · eyes 0.30 · → on the built-in screen · evidence 0.45 s · "
                 "caught 1× · id -",
                 "#7 face w0.105 x0.50 d1.0 yaw+0 turn+0 pitch+0.00 open0.30 pupil- aim+0.00 LOOK ev0.45 c1 id -",
                 true},
        RoleCase{"noHoldBackOnceAPrintWasJudged",
                 [](RolesWorld& w, WatchTrack& t, WatchMeasure&) {
                     // One judged print ends the wait early, at an age of 0.1 s; its scores then
                     // replace the dash after "id" in both texts.
                     w.profileReady = true;
                     t.firstSeen = 100.9;
                     t.prints = 1;
                     t.lastJudge = WatchTrack::Judgement{0.7f, 0.2f};
                 },
                 Role::looking, "Looking on the built-in screen · 1.0 m",
                 "#7 face · 1.0 m · head +0° · tilt +0° · eyes 0.30 · → on the built-in screen · evidence 0.45 s · "
                 "caught 1× · id 0.70/0.20",
                 "#7 face w0.105 x0.50 d1.0 yaw+0 turn+0 pitch+0.00 open0.30 pupil- aim+0.00 LOOK ev0.45 c1 id 0.70/0.20",
                 true},
        RoleCase{"noHoldBackBeforeTheProfileIsReady",
                 [](RolesWorld&, WatchTrack& t, WatchMeasure&) { t.firstSeen = 100.9; }, Role::looking,
                 "Looking on the built-in screen · 1.0 m",
                 "#7 face · 1.0 m · head +0° · tilt +0° · eyes 0.30 · → on the built-in screen · evidence 0.45 s · "
                 "caught 1× · id -",
                 "#7 face w0.105 x0.50 d1.0 yaw+0 turn+0 pitch+0.00 open0.30 pupil- aim+0.00 LOOK ev0.45 c1 id -",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PairStep, BuildsTheRecordAndTheDetailOnlyWhenAsked)
{
    for (const bool record : {false, true}) {
        for (const bool detail : {false, true}) {
            RolesWorld world;
            world.record = record;
            world.detail = detail;
            const WatchMeasure m = lookingFace();
            WatchTrack track = RolesWorld::track(m, 100);
            // A single pass is too short for a catch even at this sensitivity, so this outcome is
            // dropped and the second pass is the one checked.
            world.step(m, track, 100);
            const PairStep::Outcome out = world.step(m, track, 100 + 1.0 / 30);
            EXPECT_TRUE(out.caught) << "the texts change nothing of the look";
            EXPECT_EQ(out.face.has_value(), record);
            EXPECT_EQ(out.detail.isEmpty(), !detail);
        }
    }
}

TEST(PairStep, AFaceStillFor30SecondsBecomesALearnedPicture)
{
    RolesWorld world;
    const WatchMeasure m = awayFace();
    WatchTrack track = RolesWorld::track(m, 100);
    // The passes run from 100.0 to 129.9, so the last one is 0.1 s short of the 30 s; the separate
    // pass at 130 is the one that learns.
    for (int i = 0; i < 300; ++i) {
        const PairStep::Outcome out = world.step(m, track, 100 + i / 10.0);
        ASSERT_FALSE(out.spotsChanged) << "at " << i / 10.0 << " s";
        ASSERT_EQ(out.face->role, Role::away);
    }
    EXPECT_TRUE(world.spots.empty());

    const PairStep::Outcome learned = world.step(m, track, 130);
    EXPECT_TRUE(learned.spotsChanged);
    ASSERT_EQ(world.spots.size(), 1u);
    EXPECT_EQ(world.spots[0], (WatchSpot{m.box, true}));
    // The fifth stored number carries the learned flag, so a picture can still be told from a
    // chosen spot in its stored form.
    EXPECT_EQ(world.spots[0].stored()[4], 1);
    EXPECT_EQ(learned.face->role, Role::picture);
    EXPECT_EQ(learned.face->label, "A picture? Ignored");
    EXPECT_EQ(learned.face->card, "#1 picture (no sign of life for 30 s)");
    // The "(learned)" note belongs to the pass that adds the spot. The next pass finds the face on
    // that spot, leaves the note out and must not add a second entry.
    EXPECT_EQ(learned.detail, "#1 picture (learned)");
    EXPECT_EQ(track.evidence, 0);

    const PairStep::Outcome after = world.step(m, track, 130.1);
    EXPECT_FALSE(after.spotsChanged);
    EXPECT_EQ(after.face->role, Role::picture);
    EXPECT_EQ(after.detail, "#1 picture");
    EXPECT_EQ(world.spots.size(), 1u);
}

TEST(PairStep, ASignOfLifePutsOffThePictureAndAHeadFromBodyPoseIsNeverOne)
{
    RolesWorld world;
    WatchMeasure m = awayFace();
    WatchTrack track = RolesWorld::track(m, 100);
    world.run(m, track, 100, 20, 10);
    m.yaw = 80;  // turns a little, 20 s in
    // The 5° turn at 120 starts the 30 s afresh. These 299 passes end at 149.8, almost 50 s after
    // the track began yet short of 30 s since the turn; the pass at 150 then learns.
    world.run(m, track, 120, 29.9, 10);
    EXPECT_TRUE(world.spots.empty());
    EXPECT_TRUE(world.step(m, track, 150).spotsChanged);

    RolesWorld bodies;
    WatchMeasure head;
    head.box = QRectF(0.4, 0.4, 0.1, 0.1);
    head.bodyOnly = true;
    head.bothEyes = false;
    head.turn = 0;
    WatchTrack still = RolesWorld::track(head, 100);
    // The head stays unchanged for 40 s, longer than a face needs to become a picture, so it is
    // bodyOnly that keeps the spots empty.
    bodies.run(head, still, 100, 40, 5);
    EXPECT_TRUE(bodies.spots.empty());
}

TEST(PairStep, APictureThatComesToLifeIsForgottenAndJudgedInTheSamePass)
{
    RolesWorld world;
    WatchMeasure m = lookingFace();
    world.spots = {{m.box, true}};
    WatchTrack track = RolesWorld::track(m, 100);

    EXPECT_EQ(world.step(m, track, 100).face->role, Role::picture);
    m.yaw = 5;  // a turn within the first second is not yet life
    EXPECT_EQ(world.step(m, track, 100.5).face->role, Role::picture);
    EXPECT_FALSE(track.showedLife);
    m.yaw = 0;
    // The spot has to go before the face is judged. If it went afterwards, this pass would still
    // return the picture role and the catch would come one pass late.
    const PairStep::Outcome woke = world.step(m, track, 101.5);
    EXPECT_TRUE(track.showedLife);
    EXPECT_TRUE(woke.spotsChanged);
    EXPECT_TRUE(world.spots.empty());
    EXPECT_EQ(woke.face->role, Role::looking);
    EXPECT_TRUE(woke.caught);
    EXPECT_EQ(woke.detail.left(7), "#1 face");
    EXPECT_EQ(world.today().lookers, 1);
}

struct FirstCatchCase {
    WatchSensitivity sensitivity;
    // The 1-based pass, at 28 passes a second, that first catches a new face
    // looking from its first frame.
    int pass;
    // Evidence may not pass this value during the 3 s of looking and must equal it at the end,
    // which leaves ample time even for the largest cap here, 1.2 s.
    double cap;
};

void PrintTo(const FirstCatchCase& c, std::ostream* out) { *out << "dwell " << WatchRules::forSensitivity(c.sensitivity).dwell; }

class PairStepFirstCatch : public ::testing::TestWithParam<FirstCatchCase> {};

TEST_P(PairStepFirstCatch, NeedsTheDwellAndNeverTheFirstFrameAndCapsTheEvidence)
{
    const FirstCatchCase& c = GetParam();
    RolesWorld world;
    world.rules = WatchRules::forSensitivity(c.sensitivity);
    const WatchMeasure m = lookingFace();
    WatchTrack track = RolesWorld::track(m, 100);
    int firstCatch = 0;
    for (int pass = 1; pass <= 28 * 3; ++pass) {
        const PairStep::Outcome out = world.step(m, track, 100 + (pass - 1) / 28.0);
        // A look that goes on can be caught on later passes too, as the "ordinary" gate case
        // shows, so the first pass number must not be overwritten.
        if (out.caught && firstCatch == 0)
            firstCatch = pass;
        ASSERT_LE(track.evidence, c.cap);
    }
    EXPECT_EQ(firstCatch, c.pass);
    EXPECT_EQ(track.evidence, c.cap);
    EXPECT_EQ(track.catches, 1) << "a look that goes on is one catch";
}

// Counted from pass 1, pass 2 comes after 0.036 s, pass 4 after 0.107 s and pass 9 after 0.286 s.
// A change of the dwell or of the first time step can move these numbers.
INSTANTIATE_TEST_SUITE_P(Table, PairStepFirstCatch,
                         ::testing::Values(FirstCatchCase{WatchSensitivity::maximum, 2, 0.6},
                                           FirstCatchCase{WatchSensitivity::balanced, 4, 0.6},
                                           FirstCatchCase{WatchSensitivity::strict, 9, 1.2}));

TEST(PairStep, TurningAwayLosesEvidenceAtHalfTheRate)
{
    RolesWorld world;
    WatchTrack track = RolesWorld::track(lookingFace(), 100);
    world.run(lookingFace(), track, 100, 1);
    ASSERT_EQ(track.evidence, 0.6);
    // The last looking pass was at 100.967 and the last of these is at 101.967, so 1 s at half
    // rate takes 0.5 from 0.6. The 0.1 left keeps the role at counting although the head is turned
    // away.
    const PairStep::Outcome out = world.run(awayFace(), track, 101, 1);
    EXPECT_NEAR(track.evidence, 0.1, 1e-9);
    EXPECT_EQ(track.lookStreak, 0);
    EXPECT_EQ(out.face->role, Role::counting);
    EXPECT_EQ(out.face->label, "Looking… 0.10 s · 1.0 m");
    // Half a second would take 0.25, more than the 0.1 left, so evidence stops at 0 and the label
    // changes to "Not looking".
    world.run(awayFace(), track, 102, 0.5);
    EXPECT_EQ(track.evidence, 0);
    EXPECT_EQ(world.step(awayFace(), track, 102.5).face->label, "Not looking (looking beside the screens) · 1.0 m");
}

TEST(PairStep, AWalkerNeeds03SecondsOfEvidence)
{
    RolesWorld world;
    // Across the picture at about 2.3 face widths a second, first looking
    // ahead, then at the screens.
    const auto at = [](int pass, bool looking) {
        WatchMeasure m = looking ? lookingFace(0.3 + 0.008 * pass) : awayFace(0.3 + 0.008 * pass);
        return m;
    };
    WatchTrack track = RolesWorld::track(at(0, false), 100);
    // These passes build the trail without any evidence. By pass 12 the track must already read as
    // moving, or the look would be measured against the shorter dwell.
    for (int pass = 0; pass < 12; ++pass)
        ASSERT_FALSE(world.step(at(pass, false), track, 100 + pass / 30.0).caught);
    double before = 0;
    for (int pass = 12; pass < 30; ++pass) {
        const PairStep::Outcome out = world.step(at(pass, true), track, 100 + pass / 30.0);
        ASSERT_TRUE(out.detail.contains(" moving ")) << out.detail.toStdString();
        // This brackets the threshold: the catching pass has at least 0.3 s and the pass before it
        // had less, so a catch that comes too early or too late fails. At 1/30 s a pass, the 18
        // looking passes offer about twice the time needed.
        if (out.caught) {
            EXPECT_GE(track.evidence, 0.3);
            EXPECT_LT(before, 0.3);
            EXPECT_EQ(out.face->role, Role::looking);
            return;
        }
        EXPECT_EQ(out.face->role, Role::counting);
        before = track.evidence;
    }
    // A catch returns from the test above, so this line is reached only when no pass caught the
    // face.
    ADD_FAILURE() << "never caught";
}

TEST(PairStep, SomeoneSittingInABusySpotNeeds025Seconds)
{
    RolesWorld world;
    world.heat.presence.fill(10);
    const WatchMeasure m = lookingFace(0.5, 0.05);  // 2.1 m away
    WatchTrack track = RolesWorld::track(m, 100);
    // Pass 8 comes 7/30 = 0.233 s after pass 1, which is less than 0.25 s. The catch therefore
    // relies on pass 1 adding a time step of its own, while pass 7, at 0.2 s, must still fall
    // short.
    for (int pass = 1; pass <= 8; ++pass) {
        const PairStep::Outcome out = world.step(m, track, 100 + (pass - 1) / 30.0);
        EXPECT_EQ(out.caught, pass == 8) << pass;
        EXPECT_TRUE(out.detail.endsWith(" sits")) << out.detail.toStdString();
        EXPECT_TRUE(out.face->card.startsWith("#1 face, sits there · 2.1 m")) << out.face->card.toStdString();
    }
}

struct CatchesCase {
    double apart;
    int catches;
};

void PrintTo(const CatchesCase& c, std::ostream* out) { *out << c.apart << " s apart"; }

class PairStepCatches : public ::testing::TestWithParam<CatchesCase> {};

TEST_P(PairStepCatches, CountCatchesMoreThan3SecondsApart)
{
    const CatchesCase& c = GetParam();
    RolesWorld world;
    WatchTrack track = RolesWorld::track(lookingFace(), 100);
    // Two passes 1/30 s apart are just enough for a catch on the second. What they gather fades to
    // nothing while the face is turned away, so the second look starts from zero.
    world.run(lookingFace(), track, 100, 2.0 / 30);
    const double first = track.lastAlert;
    world.run(awayFace(), track, 100 + 2.0 / 30, c.apart - 2.0 / 30);
    world.run(lookingFace(), track, 100 + c.apart, 2.0 / 30);
    // The alert time moves on with the second look in both rows. Only the count differs: 2 s apart
    // is still the same catch, 4 s apart is a new one.
    EXPECT_NEAR(track.lastAlert - first, c.apart, 1e-9);
    EXPECT_EQ(track.catches, c.catches);
}

INSTANTIATE_TEST_SUITE_P(Table, PairStepCatches, ::testing::Values(CatchesCase{2, 1}, CatchesCase{4, 2}));

// A face whose look comes back with evidence already built up: an ordinary
// face is caught on its first frame back, a doubtful one only on its second.
struct GateCase {
    const char* name;
    WatchMeasure m;
    bool caughtFirst;
    bool caughtSecond;
    // Fills the traffic map for the row. A new face there is held beyond its second frame, so that
    // row expects no catch in either pass.
    bool busyWalkway = false;
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

class PairStepGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(PairStepGate, HoldsDoubtfulFacesForASecondFrame)
{
    const GateCase& c = GetParam();
    RolesWorld world;
    if (c.busyWalkway)
        world.heat.traffic.fill(1);
    WatchTrack track = RolesWorld::track(c.m, 100);
    // This is more than an ordinary face needs, so the gate alone decides. Starting from 0, the
    // first frame would be refused for lack of evidence and the doubtful rows would prove nothing.
    track.evidence = 0.3;
    EXPECT_EQ(world.step(c.m, track, 100).caught, c.caughtFirst);
    EXPECT_EQ(world.step(c.m, track, 100 + 1.0 / 30).caught, c.caughtSecond);
}

WatchMeasure atTheTop()
{
    WatchMeasure m = lookingFace();
    // With y growing upwards, the box now reaches 0.86 + 0.1365 = 0.9965, which is the picture's
    // top edge. The height stays as it was.
    m.box.moveTop(0.86);
    return m;
}

WatchMeasure farOffAxis(std::optional<double> turn)
{
    // The box ends at 0.93 + 0.03 = 0.96, clear of the right edge. What holds this face is its
    // place far to the side together with a missing turn, not the edge rule.
    WatchMeasure m = lookingFace(0.93, 0.06);
    m.turn = turn;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairStepGate,
    ::testing::Values(GateCase{"ordinary", lookingFace(), true, true},
                      GateCase{"leftEdge", lookingFace(0.05), false, true},
                      GateCase{"topEdge", atTheTop(), false, true},
                      GateCase{"tiny", lookingFace(0.5, 0.02), false, true},
                      GateCase{"offAxisWithoutNose", farOffAxis(std::nullopt), false, true},
                      GateCase{"offAxisWithNose", farOffAxis(0), true, true},
                      GateCase{"newOnABusyWalkway", lookingFace(0.5, 0.08), false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PairStep, CountsAPersonAfterHalfASecondOnce)
{
    RolesWorld world;
    WatchTrack track = RolesWorld::track(awayFace(), 100);
    // The fifteenth pass is at 100.467, just under half a second, so nobody is counted until the
    // pass at 100.5.
    for (int pass = 0; pass < 15; ++pass)
        world.step(awayFace(), track, 100 + pass / 30.0);
    EXPECT_EQ(world.today().people, 0);
    world.step(awayFace(), track, 100.5);
    EXPECT_EQ(world.today().people, 1);
    world.run(awayFace(), track, 100.6, 3);
    EXPECT_EQ(world.today().people, 1);
    EXPECT_EQ(world.today().lookers, 0);

    WatchMeasure head;
    head.box = QRectF(0.2, 0.4, 0.1, 0.1);
    head.bodyOnly = true;
    head.bothEyes = false;
    WatchTrack body = RolesWorld::track(head, 100);
    // The head stays four times as long as the face needed, in the same world, so the count would
    // rise to 2 if time alone were enough.
    world.run(head, body, 100, 2);
    EXPECT_EQ(world.today().people, 1) << "a head from body pose counts only once caught";
}

TEST(PairStep, CountsALookerOnceAtTheFirstCatch)
{
    RolesWorld world;
    WatchTrack track = RolesWorld::track(lookingFace(), 100);
    world.step(lookingFace(), track, 100);
    EXPECT_EQ(world.today().people, 0);
    world.step(lookingFace(), track, 100 + 1.0 / 30);
    Activity::Day day = world.today();
    EXPECT_EQ(day.people, 1) << "counted at the catch, before half a second";
    EXPECT_EQ(day.lookers, 1);
    ASSERT_TRUE(day.nearestLook);
    EXPECT_NEAR(*day.nearestLook, 1.0, 1e-9);

    world.run(lookingFace(), track, 100.1, 1);
    world.run(awayFace(), track, 101.1, 4);
    // The second look starts about 4 s after the first ended, so the track gets a second catch.
    // The day's counts stay at 1, since they follow the track and not its catches.
    world.run(lookingFace(), track, 105.1, 0.5);
    EXPECT_EQ(track.catches, 2);
    day = world.today();
    EXPECT_EQ(day.people, 1);
    EXPECT_EQ(day.lookers, 1);
}

}  // namespace

namespace {

// A look the verdict puts "on the" screen within its margin beside the edge is
// shown on that screen, so the map's dot and the label agree.
TEST(PairStep, ALookCountedOnAScreenIsShownOnIt)
{
    int beyondTheEdge = 0;
    for (int yaw = -40; yaw <= 40; ++yaw) {
        // World and track are new for each yaw, so that neither evidence nor the allowance after a
        // fresh catch carries over to the next angle.
        RolesWorld world;
        WatchMeasure m = lookingFace();
        m.yaw = yaw;
        WatchTrack track = RolesWorld::track(m, 100);
        world.step(m, track, 100);
        const PairStep::Outcome out = world.step(m, track, 100 + 1.0 / 30);
        ASSERT_TRUE(out.face);
        if (!out.face->label.startsWith("Looking on the built-in screen"))
            continue;
        ASSERT_TRUE(out.face->aim) << yaw;
        // The panel spans -0.15 to 0.15 m. At 10° and 1 m a look lands at about 0.176 m, so when
        // it counts as on the screen its aim has to be brought back to the panel.
        EXPECT_GE(*out.face->aim, -0.15) << yaw;
        EXPECT_LE(*out.face->aim, 0.15) << yaw;
        // At 1 m a head turned further than this looks past the panel's edge.
        if (std::abs(yaw) > 9)
            ++beyondTheEdge;
    }
    EXPECT_GT(beyondTheEdge, 0) << "some looks counted are beside the edge, within the margin";
}

TEST(PairStep, AFreshCatchGivesTheLookSixDegreesMoreForTwoSeconds)
{
    // The smallest yaw whose look lands beside the screens, yet on them with
    // the fresh catch's allowance.
    RolesWorld world;
    const WatchVerdict::Context judging{world.rules, world.map, world.focal, world.yawSign};
    WatchMeasure beside = lookingFace();
    std::optional<double> yaw;
    for (double y = 0; y < 60 && !yaw; y += 0.25) {
        beside.yaw = y;
        if (!WatchVerdict::judge(beside, judging, false, false, std::nullopt, 0).looking &&
            WatchVerdict::judge(beside, judging, false, false, std::nullopt, PairStep::recentAllowance).looking)
            yaw = y;
    }
    ASSERT_TRUE(yaw);
    // One degree beyond the first such angle makes the plain verdict fail clearly, while most of
    // the allowance is still left for the fresh catch.
    beside.yaw = *yaw + 1;
    ASSERT_FALSE(WatchVerdict::judge(beside, judging, false, false, std::nullopt, 0).looking);

    struct Case {
        const char* name;
        double sinceCatch;
        bool caught;
    };
    for (const Case& c : {Case{"a second after a catch", 1, true}, Case{"2.5 s after", 2.5, false},
                          Case{"never caught", 1e9, false}}) {
        SCOPED_TRACE(c.name);
        RolesWorld w;
        WatchTrack track = RolesWorld::track(beside, 100, 7);
        // This is enough for a catch even if the pass takes a little away, so the outcome depends
        // on the verdict and, through it, on the time since the last alert.
        track.evidence = 0.4;
        track.lastUpdate = 100.95;
        track.lastAlert = 101 - c.sinceCatch;
        EXPECT_EQ(w.step(beside, track, 101).caught, c.caught);
    }
}

} // namespace
