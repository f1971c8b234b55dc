#include "watcher/identity/Recognition.h"

#include "watcher/identity/DeskSeat.h"
#include "watcher/identity/you/YouChoice.h"
#include "watcher/identity/YouWorld.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

namespace {

using namespace YouWorld;
using Prints::corner;

// Analyses come 8 times a second.
constexpr double kStep = 0.125;
const QRectF kDesk = faceAt(0.5, 0.55, 0.2);
const QRectF kBody(0.3, 0.1, 0.4, 0.6);

struct Frame {
    std::vector<Face> faces;
    std::vector<QRectF> bodies;
};

// Every analysis from `from` up to `to`; `scene` says what each one sees
// (given its time and its number) and `check` runs after it.
void run(World& w, double from, double to, const std::function<Frame(double, int)>& scene,
         const std::function<void(double)>& check = {})
{
    int n = 0;
    for (double t = from; t < to; t += kStep, ++n) {
        const Frame frame = scene(t, n);
        w.see(t, frame.faces, frame.bodies);
        if (check)
            check(t);
    }
}

// The user at the desk, a slightly different look in each frame.
Frame seated(int64_t id, int n)
{
    return {{face(id, kDesk, yourLook(n))}, {kBody}};
}

// A fresh watcher whose user sat at the desk for 25 s: the profile is ready
// and the seat settled.
void learnTheUser(World& w)
{
    run(w, 0, 25, [](double, int n) { return seated(1, n); });
}

// Whether every print of the user's profile is a look of the user.
bool onlyTheUser(const Identity& identity)
{
    for (const Identity::Entry& entry : identity.you())
        if (*FeaturePrint::distance(entry.print, corner(0)) > 0.31f)
            return false;
    return true;
}

TEST(Recognition, TheSeatedUserIsLearnedAndNeverTakenForSomeoneElse)
{
    World w;
    const auto scene = [](double t, int n) {
        Frame frame = seated(1, n);
        // A visitor stands at the back for a while.
        if (t >= 10 && t < 20)
            frame.faces.push_back(face(2, faceAt(0.85, 0.6, 0.06), strangersLook(n)));
        return frame;
    };
    run(w, 0, 25, scene, [&](double t) {
        ASSERT_EQ(w.you().youID, 1) << "at " << t;
        ASSERT_TRUE(w.you().youSeated) << "at " << t;
        if (t >= 10 && t < 20) {
            ASSERT_TRUE(w.track(2));
            ASSERT_EQ(w.track(2)->youVotes, -1) << "someone else, since the user sits at the desk";
        }
    });
    EXPECT_TRUE(w.identity.ready());
    EXPECT_TRUE(onlyTheUser(w.identity));
    EXPECT_GE(w.identity.othersCount(), 5) << "the visitor, printed while the user sat";
    for (const Identity::Entry& other : w.identity.others())
        EXPECT_GT(*FeaturePrint::distance(other.print, corner(0)), 1.1f) << "never the user's own look";
    EXPECT_EQ(w.you().seat.samples, 200);
    EXPECT_NEAR(w.you().seat.width, 0.2, 1e-12);
    const auto stored = DeskSeat::load(w.defaults);
    ASSERT_TRUE(stored) << "written at 150 samples";
    EXPECT_EQ(stored->samples, 150);
    ASSERT_FALSE(w.published.empty());
    EXPECT_EQ(w.published.back(), w.identity.count());
    EXPECT_FALSE(QFileInfo::exists(w.identity.file().path())) << "the clock started at 0: no save before 30 s";
    run(w, 25, 31, [](double, int n) { return seated(1, n); });
    EXPECT_TRUE(QFileInfo::exists(w.identity.file().path())) << "saved while learning";
}

TEST(Recognition, LeaningBackAndTurningAwayAndBack)
{
    World w;
    learnTheUser(w);
    ASSERT_EQ(w.you().seat.radius(), 0.6 * w.you().seat.width);

    // Leaning back: the face is smaller than the seat radius (0.12).
    const int printsBefore = w.track(1)->prints;
    run(
        w, 25, 28, [](double, int n) { return Frame{{face(1, faceAt(0.5, 0.6, 0.11), yourLook(n))}, {kBody}}; },
        [&](double t) {
            ASSERT_EQ(w.you().youID, 1) << "at " << t;
            ASSERT_FALSE(w.you().youSeated) << "at " << t;
        });
    EXPECT_GE(w.track(1)->prints - printsBefore, 2) << "printed once a second while away from the desk";
    EXPECT_EQ(w.track(1)->notYouCount, 0);

    // Turning away: no face, the body stays; the face comes back turned, too
    // far for a print, in the upper half of the body.
    run(w, 28, 30, [](double, int) { return Frame{{}, {kBody}}; });
    EXPECT_FALSE(w.you().youID);
    ASSERT_TRUE(w.you().youLast);
    EXPECT_EQ(w.you().youLast->box, YouChoice::headOf(kBody)) << "the hidden face placed on the body";
    w.see(30, {face(2, kDesk, yourLook(3)).turned(45)}, {kBody});
    EXPECT_EQ(w.you().youID, 2) << "back where the user's body is, at once";
    EXPECT_TRUE(w.you().youSeated);
}

TEST(Recognition, LeavingAndComingBackAlone)
{
    World w;
    learnTheUser(w);
    // The user leaves an empty picture.
    run(w, 25, 45, [](double, int) { return Frame{}; });
    EXPECT_FALSE(w.you().youID);
    ASSERT_TRUE(w.you().youGone);

    // A face turned away comes in at the door: not printable as anyone else,
    // but on probation as the user back into an empty picture.
    const auto door = [](int n) { return face(2, faceAt(0.15, 0.6, 0.06), yourLook(n)).turned(40); };
    w.see(45, {door(0)});
    EXPECT_EQ(w.you().maybeYouID, 2);
    EXPECT_FALSE(w.you().youID);
    EXPECT_TRUE(w.logged("face back into an empty picture"));
    w.see(45 + kStep, {door(1)});
    EXPECT_EQ(w.you().youID, 2) << "printed with the looser yaw limit and recognised";
    EXPECT_FALSE(w.you().maybeYouID);
    EXPECT_FALSE(w.you().youGone);
}

TEST(Recognition, AStrangerInTheUsersSeatIsGivenUpOnceTwoPrintsRuleThemOut)
{
    World w;
    learnTheUser(w);
    const int views = w.identity.count();
    run(w, 25, 40, [](double, int) { return Frame{}; });
    ASSERT_FALSE(w.you().youID);

    // A face at desk size is the user until its prints rule it out: two of
    // them, a second apart, beyond 1.3 limits.
    double lastTakenForYou = 0;
    run(
        w, 40, 60,
        [](double, int n) { return Frame{{face(7, kDesk, strangersLook(n))}, {kBody}}; },
        [&](double t) {
            if (w.you().youID == 7)
                lastTakenForYou = t;
        });
    EXPECT_GT(lastTakenForYou, 0) << "taken for the user at first, by the seat";
    EXPECT_LE(lastTakenForYou, 40 + 1.5) << "given up after its second print";
    EXPECT_NE(w.you().youID, 7);
    EXPECT_LT(w.track(7)->youVotes, 0);
    EXPECT_TRUE(YouState::ruledOut(*w.track(7))) << "clearly unlike the user, twice";
    EXPECT_EQ(w.identity.count(), views) << "the stranger's face is not learned";
    EXPECT_TRUE(onlyTheUser(w.identity));

    // The user comes back; the stranger stands aside.
    run(w, 60, 62, [](double, int n) {
        return Frame{{face(1, kDesk, yourLook(n)), face(7, faceAt(0.85, 0.6, 0.08), strangersLook(n))}, {kBody}};
    });
    EXPECT_EQ(w.you().youID, 1);
}

TEST(Recognition, BeforeTheProfileIsReadyAFaceAtTheDeskIsTheUser)
{
    World w;
    w.see(0, {face(7, kDesk, strangersLook())});
    EXPECT_EQ(w.you().youID, 7) << "nothing to tell anyone apart yet";
}

TEST(Recognition, ThisIsMeActsAtOnce)
{
    World w;
    learnTheUser(w);
    const auto scene = [](double, int n) {
        return Frame{{face(1, kDesk, yourLook(n)), face(2, faceAt(0.85, 0.6, 0.08), yourLook(n + 5))}, {kBody}};
    };
    run(w, 25, 26, scene);
    ASSERT_TRUE(w.track(2)->lastPrint);
    w.track(2)->evidence = 0.4;
    const int views = w.identity.count();
    w.published.clear();

    EXPECT_TRUE(w.recognition.markYou(w.track(2)->box.center(), w.tracks, 26));
    EXPECT_EQ(w.you().youID, 2);
    EXPECT_EQ(w.track(2)->forced, true);
    EXPECT_EQ(w.track(2)->youVotes, 1);
    EXPECT_EQ(w.track(2)->evidence, 0) << "its looking evidence starts over";
    EXPECT_EQ(w.published, std::vector<int>{w.identity.count()});
    EXPECT_LE(w.identity.count(), views + 1) << "its last print joins the profile, unless already there";

    const int prints = w.track(2)->prints;
    run(w, 26, 30, scene, [&](double t) { ASSERT_EQ(w.you().youID, 2) << "at " << t; });
    EXPECT_EQ(w.track(2)->prints, prints) << "a track marked as the user is never printed again";
}

TEST(Recognition, ThisIsNotMeActsAtOnce)
{
    World w;
    learnTheUser(w);
    const int others = w.identity.othersCount();
    EXPECT_TRUE(w.recognition.markNotYou(kDesk.center(), w.tracks, 25));
    EXPECT_FALSE(w.you().youID);
    EXPECT_EQ(w.track(1)->forced, false);
    EXPECT_EQ(w.track(1)->youVotes, -1);
    EXPECT_EQ(w.identity.othersCount(), others + 1) << "its last print is someone else's";
    run(w, 25, 27, [](double, int n) { return seated(1, n); },
        [&](double t) { ASSERT_FALSE(w.you().youID) << "at " << t; });
}

TEST(Recognition, AMarkWhereNoFaceIsDoesNothing)
{
    World w;
    learnTheUser(w);
    w.published.clear();
    EXPECT_FALSE(w.recognition.markYou({0.05, 0.05}, w.tracks, 25));
    EXPECT_FALSE(w.recognition.markNotYou({0.05, 0.05}, w.tracks, 25));
    EXPECT_EQ(w.you().youID, 1);
    EXPECT_FALSE(w.track(1)->forced);
    EXPECT_TRUE(w.published.empty());
    // Just outside the box, within its margin of 0.01.
    const QPointF edge(kDesk.right() + 0.009, kDesk.center().y());
    EXPECT_TRUE(w.recognition.markYou(edge, w.tracks, 25));
}

TEST(Recognition, AMarkOnATrackNeverPrintedSetsOnlyTheMark)
{
    World w;
    w.analyse(1, {face(3, faceAt(0.5, 0.5, 0.05))});
    EXPECT_TRUE(w.recognition.markYou({0.5, 0.5}, w.tracks, 1));
    EXPECT_EQ(w.track(3)->forced, true);
    EXPECT_EQ(w.identity.count(), 0);
    EXPECT_EQ(w.published, std::vector<int>{0});
}

TEST(Recognition, ForgettingTheFaceEmptiesTheProfileAndTheSeat)
{
    World w;
    run(w, 0, 25, [](double t, int n) {
        Frame frame = seated(1, n);
        if (t >= 10 && t < 12)
            frame.faces.push_back(face(2, faceAt(0.85, 0.6, 0.06), strangersLook(n)));
        return frame;
    });
    ASSERT_TRUE(w.defaults.hasStored(QStringLiteral("watchSeat")));
    const int others = w.identity.othersCount();
    ASSERT_GT(others, 0);
    w.published.clear();

    w.recognition.forgetFace();
    EXPECT_EQ(w.identity.count(), 0);
    EXPECT_EQ(w.published, std::vector<int>{0});
    EXPECT_FALSE(w.defaults.hasStored(QStringLiteral("watchSeat")));
    EXPECT_EQ(w.you().seat.samples, 0);
    EXPECT_EQ(w.you().seat.width, 0);
    EXPECT_EQ(w.you().seat.centre, QPointF(0.5, 0.5));
    EXPECT_FALSE(QFileInfo::exists(w.identity.file().path()));
    EXPECT_EQ(w.identity.othersCount(), others) << "other people's prints stay in memory";
    EXPECT_EQ(w.you().youID, 1) << "tracks and the user's track stay";

    // The user still sits there and is learned anew.
    run(w, 25, 28, [](double, int n) { return seated(1, n); });
    EXPECT_TRUE(w.identity.ready());
    EXPECT_EQ(w.you().seat.samples, 24);
}

TEST(Recognition, TheSeatComesBackFromTheUserDefaults)
{
    World w;
    DeskSeat stored;
    stored.width = 0.25;
    stored.samples = 600;
    stored.save(w.defaults);
    w.recognition.restoreSeat(*DeskSeat::load(w.defaults));
    EXPECT_DOUBLE_EQ(w.recognition.seatRadius(), 0.15);
}

}  // namespace
