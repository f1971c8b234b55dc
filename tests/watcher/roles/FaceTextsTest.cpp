/*
 * Pins the exact wording and rounding of the texts shown for a face: a short label, a fuller card
 * and a terse detail line. The first test feeds FaceTexts plain values for the user, a probable
 * user and ignored spots. The parameterised test starts from one looking, caught person, lets the
 * case alter the measure, track, verdict and motion, and then compares the role and all three
 * texts. A case therefore shows only what differs from that base.
 */
#include "watcher/roles/FaceTexts.h"

#include "RolesWorld.h"

#include "watcher/tracks/WatchMotion.h"
#include "watcher/verdict/WatchVerdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Role = WatchFace::Role;

TEST(FaceTexts, TheUserAndTheSpots)
{
    WatchTrack track;
    track.id = 12;
    // Too small for one decimal: the cards below show it as +0.0.
    track.youVotes = 0.04;
    EXPECT_EQ(FaceTexts::judge(track), "id -");
    // As a float, 0.305 lies slightly above the decimal value, so two decimals give 0.31 rather
    // than 0.30.
    track.lastJudge = WatchTrack::Judgement{0.305f, 1.2f};
    EXPECT_EQ(FaceTexts::judge(track), "id 0.31/1.20");

    WatchMeasure m = lookingFace();
    // Without a yaw the detail line still prints yaw+0, while turn carries the real value, -4.6
    // rounded to -5.
    m.yaw.reset();
    m.turn = -4.6;
    const struct {
        QString text;
        // The label for 2.25 m ends in 2.2: the number is an exact tie in binary and goes to the
        // even digit.
        QString expected;
    } cases[] = {
        {FaceTexts::youLabel(true, 0.64), "You · 0.6 m"},
        {FaceTexts::youLabel(false, 2.25), "You (recognised) · 2.2 m"},
        {FaceTexts::youCard(track, true, 0.64), "#12 you at the desk · 0.6 m · votes +0.0 · id 0.31/1.20"},
        {FaceTexts::youCard(track, false, 0.64), "#12 you away · 0.6 m · votes +0.0 · id 0.31/1.20"},
        {FaceTexts::youDetail(m, 12, true, 0.64), "#12 you w0.105 d0.6 yaw+0 turn-5 eyes-"},
        {FaceTexts::maybeYouLabel(), "You? (checking)"},
        {FaceTexts::maybeYouCard(12), "#12 probably you, back into an empty picture: checking"},
        {FaceTexts::maybeYouDetail(12), "#12 maybe-you"},
        {FaceTexts::spotLabel(true), "A picture? Ignored"},
        {FaceTexts::spotLabel(false), "Ignored spot"},
        {FaceTexts::spotCard(12, true), "#12 picture (no sign of life for 30 s)"},
        {FaceTexts::spotCard(12, false), "#12 ignored spot"},
        {FaceTexts::spotDetail(12, true, true), "#12 picture (learned)"},
        {FaceTexts::spotDetail(12, true, false), "#12 picture"},
        {FaceTexts::spotDetail(12, false, false), "#12 ignored"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// One person's texts: a face 1.23 m away whose look lands on the built-in
// screen, changed by each case.
struct PersonCase {
    const char* name;
    // Runs on the base values before the Person is built. The last two arguments are references as
    // well, so a case can change caught and yawSign.
    std::function<void(WatchMeasure&, WatchTrack&, WatchVerdict&, WatchMotion&, bool& caught, int& yawSign)> change;
    Role role;
    QString label;
    QString card;
    QString detail;
};

// GoogleTest finds this by the argument's namespace and prints the case's name on failure, instead
// of the raw bytes of the struct.
void PrintTo(const PersonCase& c, std::ostream* out) { *out << c.name; }

class FaceTextsPerson : public ::testing::TestWithParam<PersonCase> {};

TEST_P(FaceTextsPerson, Formats)
{
    const PersonCase& c = GetParam();
    WatchMeasure m = lookingFace(0.52, 0.0857);
    // The card multiplies in yawSign and shows -8°, whereas the detail line keeps the measured
    // sign and shows yaw+8.
    m.yaw = 7.6;
    m.pitch = -3.2;
    m.openness = 0.274;
    m.pupil = -0.061;
    WatchTrack track;
    track.id = 4;
    // An exact tie again: two decimals give 0.12, not 0.13.
    track.evidence = 0.125;
    track.catches = 2;
    WatchVerdict verdict;
    verdict.looking = true;
    verdict.reason = WatchVerdict::Reason::onScreen;
    verdict.screen = QStringLiteral("built-in screen");
    verdict.aim = 0.043;
    verdict.distance = 1.234;
    WatchMotion motion;
    bool caught = true;
    int yawSign = -1;
    // Has to come before the Person is put together, so that the texts are made from the changed
    // values.
    c.change(m, track, verdict, motion, caught, yawSign);

    const FaceTexts::Person person{m, track, verdict, motion, caught, yawSign};
    EXPECT_EQ(FaceTexts::personRole(person), c.role);
    EXPECT_EQ(FaceTexts::personLabel(person), c.label);
    EXPECT_EQ(FaceTexts::personCard(person), c.card);
    EXPECT_EQ(FaceTexts::personDetail(person), c.detail);
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FaceTextsPerson,
    ::testing::Values(
        PersonCase{"caught", [](auto&...) {}, Role::looking, "Looking on the built-in screen · 1.2 m",
                   "#4 face · 1.2 m · head -8° · tilt -3° · eyes 0.27 · → on the built-in screen · evidence 0.12 s · "
                   "caught 2× · id -",
                   "#4 face w0.086 x0.52 d1.2 yaw+8 turn+0 pitch-3.20 open0.27 pupil-0.06 aim+0.04 LOOK ev0.12 c2 id -"},
        PersonCase{"buildingUpWithAYawNotYetSigned",
                   [](WatchMeasure&, WatchTrack&, WatchVerdict&, WatchMotion&, bool& caught, int& yawSign) {
                       // With caught false but evidence left at 0.125, the role falls from looking
                       // to counting and the label shows the seconds gathered.
                       caught = false;
                       // Zero leaves the yaw as measured, so the card says +8° where the base case
                       // says -8°.
                       yawSign = 0;
                   },
                   Role::counting, "Looking… 0.12 s · 1.2 m",
                   "#4 face · 1.2 m · head +8° · tilt -3° · eyes 0.27 · → on the built-in screen · evidence 0.12 s · "
                   "caught 2× · id -",
                   "#4 face w0.086 x0.52 d1.2 yaw+8 turn+0 pitch-3.20 open0.27 pupil-0.06 aim+0.04 LOOK ev0.12 c2 id -"},
        PersonCase{"fadingWhileLookingAway",
                   [](WatchMeasure&, WatchTrack&, WatchVerdict& v, WatchMotion&, bool& caught, int&) {
                       caught = false;
                       // Evidence is still 0.125, so the role stays counting though the look has
                       // left the screens. Card and detail name the reason in place of the screen
                       // and LOOK.
                       v.looking = false;
                       v.reason = WatchVerdict::Reason::besideScreens;
                       v.aim = -0.61;
                   },
                   Role::counting, "Looking… 0.12 s · 1.2 m",
                   "#4 face · 1.2 m · head -8° · tilt -3° · eyes 0.27 · looking beside the screens · evidence 0.12 s · "
                   "caught 2× · id -",
                   "#4 face w0.086 x0.52 d1.2 yaw+8 turn+0 pitch-3.20 open0.27 pupil-0.06 aim-0.61 looking beside the "
                   "screens ev0.12 c2 id -"},
        PersonCase{"awayWithAWalkersMotion",
                   [](WatchMeasure&, WatchTrack& t, WatchVerdict& v, WatchMotion& motion, bool& caught, int&) {
                       caught = false;
                       // Neither caught nor any evidence: only now is the role away, and the label
                       // gives the reason in brackets.
                       t.evidence = 0;
                       t.lastJudge = WatchTrack::Judgement{0.9f, 0.35f};
                       v.looking = false;
                       v.reason = WatchVerdict::Reason::walkingLookingAhead;
                       // A missing value is a bare dash, as in "aim- ", while in "aim-0.61" the
                       // dash is a minus sign.
                       v.aim.reset();
                       motion.walking = true;
                       // Speed and new-on-walkway appear in the detail line only, 1.26 rounded to
                       // 1.3m/s. The card tells of the walking through its reason.
                       motion.movement.speed = 1.26;
                       motion.newOnWalkway = true;
                   },
                   Role::away, "Not looking (walking, looking ahead) · 1.2 m",
                   "#4 face · 1.2 m · head -8° · tilt -3° · eyes 0.27 · walking, looking ahead · evidence 0.00 s · "
                   "caught 2× · id 0.90/0.35",
                   "#4 face w0.086 x0.52 d1.2 yaw+8 turn+0 pitch-3.20 open0.27 pupil-0.06 aim- walking, looking ahead "
                   "ev0.00 c2 id 0.90/0.35 moving 1.3m/s new-on-walkway"},
        PersonCase{"sittingInABusySpotWithEyesTooSmall",
                   [](WatchMeasure& m, WatchTrack&, WatchVerdict&, WatchMotion& motion, bool&, int&) {
                       // The card turns a missing openness into "eyes too small"; the detail line
                       // leaves open and pupil as bare dashes.
                       m.openness.reset();
                       m.pupil.reset();
                       m.yaw.reset();
                       // Stands in for the missing yaw on the card, marked with ~ as approximate.
                       // yawSign is still -1 here, yet 11.4 becomes +11°, so the sign is not
                       // applied to turn.
                       m.turn = 11.4;
                       // Adds "sits there" to the card and "sits" to the detail line; role and
                       // label stay as they were.
                       motion.tight = true;
                   },
                   Role::looking, "Looking on the built-in screen · 1.2 m",
                   "#4 face, sits there · 1.2 m · head ~+11° · tilt -3° · eyes too small · → on the built-in screen · "
                   "evidence 0.12 s · caught 2× · id -",
                   "#4 face w0.086 x0.52 d1.2 yaw+0 turn+11 pitch-3.20 open- pupil- aim+0.04 LOOK ev0.12 c2 id - sits"},
        PersonCase{"aHeadFromBodyPose",
                   [](WatchMeasure& m, WatchTrack&, WatchVerdict& v, WatchMotion&, bool& caught, int&) {
                       // Drops everything the base measure held, including the pitch, so the card
                       // has no tilt part and says "body pose" where the eyes would be.
                       m = WatchMeasure{};
                       // The x in the detail line is the box's centre: 0.1 + 0.12 / 2 = 0.16.
                       m.box = QRectF(0.1, 0.5, 0.12, 0.12);
                       m.bodyOnly = true;
                       m.bothEyes = false;
                       caught = false;
                       v.looking = false;
                       v.reason = WatchVerdict::Reason::turnedAway;
                       v.aim.reset();
                   },
                   Role::counting, "Looking… 0.12 s · 1.2 m",
                   "#4 head (no face) · 1.2 m · head ~+0° · body pose · turned away · evidence 0.12 s · caught 2× · id -",
                   "#4 body w0.120 x0.16 d1.2 yaw+0 turn+0 pitch- open- pupil- aim- turned away ev0.12 c2 id -"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
