/*
 * Exercises the identity that tells the user from other people: a stored profile of the user's
 * prints, prints of others held in memory, and a limit that adapts to the distances seen. Most
 * tests go through the Profile fixture, which joins an Identity to a temporary file and a scripted
 * printer. A test sets the near and far prints the printer will give, calls learn() with a time of
 * its own, then looks at the counts, the windows of distances or the decoded file. Times are
 * passed in, so gaps between learnings, far prints and saves follow from the order and spacing of
 * the calls.
 */
#include "watcher/identity/Identity.h"

#include "platform/camera/VideoFrame.h"
#include "support/TempDir.h"
#include "watcher/identity/Prints.h"
#include "watcher/identity/prints/ProfileCodec.h"
#include "watcher/identity/ScriptedPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Prints::beside;
using Prints::corner;
using Prints::scalar;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A file that cannot be opened reads as empty, so a missing profile and an empty one look alike to
// the tests.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper, not the
// test that called it.
void writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The pointers refer to the caller's prints and are used only until encode returns.
QByteArray profileBytes(int revision, const std::vector<FeaturePrint>& prints)
{
    std::vector<const FeaturePrint*> pointers;
    for (const FeaturePrint& print : prints)
        pointers.push_back(&print);
    return ProfileCodec::encode(revision, pointers);
}

// A profile on a file of its own, with a printer the test scripts.
struct Profile {
    // Members are destroyed in reverse order, so the identity goes before the printer it refers to
    // and before the folder that holds its file. Keep it declared after both.
    TempDir dir;
    QString path = dir.file(QStringLiteral("peeklid/you2.prints"));
    ScriptedPrinter printer;
    std::unique_ptr<Identity> identity;
    FramePtr frame = VideoFrame::filled(640, 480, 128);
    QRectF box{0.4, 0.4, 0.2, 0.3};

    Profile() { reload(); }
    // A new Identity on the same path stands for a restart: the file is read again, and whatever
    // was held only in memory is gone. Tests that write the file or change the printer's revision
    // do so before calling this.
    void reload() { identity = std::make_unique<Identity>(printer, ProfileFile(path)); }

    // The user's prints: corners 0...n-1.
    void fill(int n, double time = 0)
    {
        for (int i = 0; i < n; ++i)
            identity->addYou(corner(i), time);
    }
    std::optional<bool> learn(double now) { return identity->learnYou(box, *frame, now); }
    std::vector<FeaturePrint> stored() const { return ProfileCodec::decode(readAll(path), 1).prints; }
};

// The owner's execute bit is left out of the check because the folder needs it and the file does
// not, and both are tested here.
bool ownerOnly(QFileDevice::Permissions permissions)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (permissions & others) == 0 && permissions.testFlag(QFileDevice::ReadOwner) &&
           permissions.testFlag(QFileDevice::WriteOwner);
}

DistanceWindow windowOf(std::initializer_list<float> values)
{
    DistanceWindow window;
    for (float v : values)
        window.remember(v);
    return window;
}

TEST(Identity, ReadyAtSixPrints)
{
    Profile p;
    p.fill(5);
    EXPECT_FALSE(p.identity->ready());
    const Identity::Judgement early = p.identity->judge(corner(0));
    EXPECT_EQ(early.you, kInfinity);
    EXPECT_EQ(early.other, kInfinity);
    EXPECT_FALSE(early.isYou) << "five prints judge nobody, not even a print of the profile";

    p.identity->addYou(corner(5), 0);
    EXPECT_TRUE(p.identity->ready());
    const Identity::Judgement ready = p.identity->judge(corner(0));
    EXPECT_EQ(ready.you, 0);
    EXPECT_TRUE(ready.isYou);
}

// The drift is the 90th percentile of the far prints, and with at least three of them the limit is
// 1.1 times it: 0.8 gives 0.88. With at least five others, their 10th percentile caps the limit at
// the midpoint between it and the drift: (0.8 + 0.94) / 2 = 0.87. Without far prints the base of
// 0.95 takes the drift's place in that midpoint, (0.95 + 0.8) / 2 = 0.875, while a single far
// print is enough to replace it. The result is held within 0.85 to 0.98.
TEST(Identity, TheLimitFollowsTheStatistics)
{
    struct Case {
        const char* what;
        DistanceWindow selfFar;
        DistanceWindow otherNear;
        float limit;
    };
    const Case cases[] = {
        {"no statistics", {}, {}, 0.95f},
        {"far prints drift to 0.8", windowOf({0.6f, 0.7f, 0.8f}), {}, 0.88f},
        {"two far prints are not enough", windowOf({0.6f, 0.7f}), {}, 0.95f},
        {"a drift above the range", windowOf({0.9f, 0.95f, 1.0f}), {}, 0.98f},
        {"a drift below the range", windowOf({0.3f, 0.4f, 0.5f}), {}, 0.85f},
        {"others come halfway nearer", windowOf({0.6f, 0.7f, 0.8f}), windowOf({0.94f, 1.0f, 1.1f, 1.2f, 1.3f}), 0.87f},
        {"others far off leave the drift", windowOf({0.6f, 0.7f, 0.8f}), windowOf({1.2f, 1.2f, 1.2f, 1.2f, 1.2f}),
         0.88f},
        {"four others are not enough", windowOf({0.6f, 0.7f, 0.8f}), windowOf({0.3f, 0.3f, 0.3f, 0.3f}), 0.88f},
        {"others without far prints meet the base", {}, windowOf({0.8f, 1.0f, 1.1f, 1.2f, 1.3f}), 0.875f},
        {"one far print stands for the drift", windowOf({0.5f}), windowOf({0.9f, 1.0f, 1.1f, 1.2f, 1.3f}), 0.85f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Identity::limitFrom(c.selfFar, c.otherNear), c.limit, 1e-6) << c.what;
}

// With fewer than three others the limit alone decides, however near another person is. From three
// on, the distance to the user must be below 0.92 times the distance to the nearest other and also
// below 1.05. So 1.0 against 1.1 passes, since 0.92 x 1.1 = 1.012, although it is beyond the
// limit. The limit stays at 0.95 throughout, because it takes five others to move it.
TEST(Identity, JudgedByTheLimitUntilThreeOthersAreKnown)
{
    struct Case {
        const char* what;
        int others;
        float you;
        float other;
        bool isYou;
    };
    const Case cases[] = {
        {"no others, within the limit of 0.95", 0, 0.9f, kInfinity, true},
        {"no others, beyond the limit", 0, 1.0f, kInfinity, false},
        {"one other, nearer yet within the limit", 1, 0.9f, 0.3f, true},
        {"two others, beyond the limit", 2, 1.0f, 1.3f, false},
        {"three others: 1.0 is not below 0.92 x 1.08", 3, 1.0f, 1.08f, false},
        {"three others: 0.9 is below 0.92 x 1.0", 3, 0.9f, 1.0f, true},
        {"three others: beyond the limit, still nearer the user", 3, 1.0f, 1.1f, true},
        {"three others: 1.1 is not below 1.05", 3, 1.1f, 1.5f, false},
    };
    for (const Case& c : cases) {
        Profile p;
        p.fill(6);
        const FeaturePrint probe = beside(corner(0), c.you, 0);
        // The first other is placed at the wanted distance from the probe, and the rest sit on
        // corners farther off, so they raise the count without changing the nearest distance.
        if (c.others >= 1)
            p.identity->addOther(beside(probe, c.other, 1), 0);
        for (int i = 1; i < c.others; ++i)
            p.identity->addOther(corner(10 + i), 0);
        const Identity::Judgement j = p.identity->judge(probe);
        EXPECT_NEAR(j.you, c.you, 1e-5) << c.what;
        // The difference of two infinities is NaN, so this case is compared for equality instead
        // of within a tolerance.
        if (std::isinf(c.other)) {
            EXPECT_EQ(j.other, kInfinity) << c.what;
        } else {
            EXPECT_NEAR(j.other, c.other, 1e-5) << c.what;
        }
        EXPECT_EQ(j.isYou, c.isYou) << c.what;
    }
}

TEST(Identity, OthersTeachHowNearOtherPeopleComeOnceReady)
{
    Profile p;
    p.fill(5);
    p.identity->addOther(beside(corner(0), 0.7f), 0);
    EXPECT_TRUE(p.identity->otherNear().empty()) << "not ready: no distance to the user";
    // Filling starts again at corner 0, and a repeated print still counts while the profile is
    // below six, so this call makes it ready.
    p.fill(6);
    // Saving here clears the dirty flag, so that the check below shows the effect of addOther
    // alone.
    p.identity->save(1);
    p.identity->addOther(beside(corner(0), 0.7f), 0);
    ASSERT_EQ(p.identity->otherNear().size(), 1u);
    EXPECT_NEAR(p.identity->otherNear().values()[0], 0.7f, 1e-5);
    EXPECT_EQ(p.identity->othersCount(), 2);
    EXPECT_FALSE(p.identity->dirty()) << "other people's prints are never saved";

    // Two others are already held, so 200 more make 202 and push out those two, leaving scalar(0)
    // as the oldest.
    for (int i = 0; i < 200; ++i)
        p.identity->addOther(scalar(float(i)), double(i));
    EXPECT_EQ(p.identity->othersCount(), 200);
    EXPECT_EQ(p.identity->others().front().print.values, scalar(0).values) << "the two oldest went";
}

// A print 0.05 from one of the last 12 is refused, while steps of 0.2 are accepted. Only those 12
// are compared: -0.05 is just as near to the first print, but its nearest among the last 12 is
// 0.2, which is 0.25 away, so it is added.
TEST(Identity, ANearDuplicateOfTheLast12PrintsAddsNothing)
{
    Profile p;
    // 0.0, 0.2 ... 2.4: the last 12 are 0.2 ... 2.4.
    for (int i = 0; i <= 12; ++i)
        p.identity->addYou(scalar(0.2f * float(i)), i);
    p.identity->save(50);
    ASSERT_FALSE(p.identity->dirty());

    EXPECT_FALSE(p.identity->addYou(scalar(2.45f), 60));
    EXPECT_EQ(p.identity->count(), 13);
    EXPECT_FALSE(p.identity->dirty()) << "nothing changed";

    EXPECT_TRUE(p.identity->addYou(scalar(-0.05f), 61)) << "0.05 from the first print, beyond the last 12";
    EXPECT_EQ(p.identity->count(), 14);
    EXPECT_TRUE(p.identity->dirty());
}

TEST(Identity, NearDuplicatesFillAProfileNotYetReady)
{
    Profile p;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(p.identity->addYou(scalar(0.01f * float(i)), i));
    EXPECT_TRUE(p.identity->ready());
    EXPECT_FALSE(p.identity->addYou(scalar(0.055f), 6));
}

// Prints 0.2 apart are not refused as near duplicates, and the time of each doubles as its serial
// number, so the times show which print went.
TEST(Identity, The161stPrintDropsTheOneAtIndex12)
{
    Profile p;
    for (int i = 0; i <= 160; ++i)
        p.identity->addYou(scalar(0.2f * float(i)), i);
    const auto& you = p.identity->you();
    ASSERT_EQ(you.size(), 160u);
    EXPECT_EQ(you[0].time, 0);
    EXPECT_EQ(you[11].time, 11);
    EXPECT_EQ(you[12].time, 13) << "the first 12 stay for ever; the oldest of the rest went";
    EXPECT_EQ(you.back().time, 160);
}

// The gap is checked before the printer is asked, so a call that comes too soon costs no print and
// returns nothing. The shorter gap while filling lets a new profile become ready within seconds; a
// ready one needs new views less often.
TEST(Identity, LearningWaitsItsGap)
{
    struct Step {
        double now;
        int prints;  // near prints made so far
    };
    struct Case {
        const char* what;
        int ready;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"filling: 0.3 s apart", 0, {{100, 1}, {100.25, 1}, {100.5, 2}, {100.75, 2}, {101, 3}}},
        {"ready: 1 s apart", 6, {{100, 1}, {100.5, 1}, {100.9375, 1}, {101, 2}}},
    };
    for (const Case& c : cases) {
        Profile p;
        p.fill(c.ready);
        p.printer.near = beside(corner(0), 0.2f);
        for (const Step& step : c.steps) {
            const int before = p.printer.nearCalls;
            const auto result = p.learn(step.now);
            EXPECT_EQ(p.printer.nearCalls, step.prints) << c.what << " at " << step.now;
            if (p.printer.nearCalls == before) {
                EXPECT_FALSE(result) << c.what << ": too soon, nothing judged";
            }
        }
    }
}

// A confirmed face is refused only when its print is beyond 1.6 times the limit and also nearer
// someone else, so a new look of the user can still be learned. An unconfirmed face must be within
// the limit to be learned; up to 1.3 times it the result is empty, and beyond that it is false. An
// empty result does not by itself mean that nothing was kept: a profile not yet ready keeps the
// print and returns the same.
TEST(Identity, LearningKeepsTheUsersPrintsAndRefusesSomeoneElses)
{
    struct Case {
        const char* what;
        int others;  // at 2.0 from the print, when any
        float you;
        std::optional<bool> result;
        // Neither a mark nor a print of the face's own has said it is the user yet.
        bool confirmed = true;
        bool kept = true;
    };
    // With the limit at 0.95: 1.3 x is 1.235, 1.6 x is 1.52.
    const Case cases[] = {
        {"not ready: kept unjudged", -1, 1.6f, std::nullopt},
        {"within the limit", 1, 0.5f, true},
        {"beyond 1.6 x limit and nearer someone else", 1, 2.5f, false, true, false},
        {"beyond 1.6 x limit but nearer the user than anyone", 1, 1.6f, true},
        {"beyond 1.6 x limit with no one else to compare", 0, 2.5f, true},
        {"beyond the limit, within 1.6 x", 1, 1.2f, true},
        {"unconfirmed: within the limit", 1, 0.5f, true, false},
        {"unconfirmed: beyond the limit, within 1.3 x: not learned, not held against it", 1, 1.2f, std::nullopt,
         false, false},
        {"unconfirmed: beyond 1.3 x limit", 1, 1.3f, false, false, false},
        {"unconfirmed: beyond 1.3 x limit with no one else to compare", 0, 1.3f, false, false, false},
    };
    for (const Case& c : cases) {
        Profile p;
        // Three prints stand for a profile that is not ready, and six for the smallest one that
        // judges.
        p.fill(c.others < 0 ? 3 : 6);
        const FeaturePrint print = beside(corner(0), c.you);
        if (c.others > 0)
            p.identity->addOther(beside(print, 2.0f, 1), 0);
        p.printer.near = print;
        p.printer.far = beside(print, 0.3f, 2);
        const int count = p.identity->count();
        EXPECT_EQ(p.identity->learnYou(p.box, *p.frame, 100, c.confirmed), c.result) << c.what;
        // A refusal has to come before the far print and the save, even though fill() has already
        // left unsaved changes. Otherwise a stranger's face could still reach the profile through
        // its far print.
        if (!c.kept) {
            EXPECT_EQ(p.identity->count(), count) << c.what;
            EXPECT_EQ(p.printer.farCalls, 0) << c.what << ": no far print";
            EXPECT_FALSE(QFileInfo::exists(p.path)) << c.what << ": no save";
        } else {
            EXPECT_EQ(p.identity->count(), count + 2) << c.what << ": the print and its far print";
            EXPECT_TRUE(QFileInfo::exists(p.path)) << c.what << ": the first change is saved at once";
        }
    }
}

// A far print is compared with older prints, not with the near print just taken from the same
// frame, which would make the drift look smaller than it is. Here the nearest stored print is
// corner 0, at 0.35.
TEST(Identity, FarPrintsMeasureTheDriftAgainstOlderPrints)
{
    Profile p;
    // Six stored prints: loaded, they count as long ago.
    writeAll(p.path, profileBytes(1, {corner(0), corner(1), corner(2), corner(3), corner(4), corner(5)}));
    p.reload();
    ASSERT_EQ(p.identity->count(), 6);

    p.printer.near = beside(corner(0), 0.2f, 0);
    p.printer.far = beside(corner(0), 0.35f, 1);
    EXPECT_EQ(p.learn(100), true);
    EXPECT_EQ(p.printer.farCalls, 1);
    ASSERT_EQ(p.identity->selfFar().size(), 1u);
    EXPECT_NEAR(p.identity->selfFar().values()[0], 0.35f, 1e-5);
    EXPECT_EQ(p.identity->count(), 8) << "the far print joins the profile";

    // From the second call on this near print repeats one already stored and adds nothing, yet far
    // prints still come when they are due.
    p.printer.near = beside(corner(1), 0.2f, 0);
    p.learn(101);
    p.learn(102);
    EXPECT_EQ(p.printer.farCalls, 1) << "a far print every 3 s";
    // Only a far print that arrives restarts the 3 s. The attempts at 103 and 104 fail, so the one
    // at 105 is made as well, which brings the calls from 1 to 4.
    p.printer.far.reset();
    p.learn(103);
    p.learn(104);
    EXPECT_EQ(p.printer.farCalls, 3) << "no far print came: the next learning tries again";
    p.printer.far = beside(corner(2), 0.3f, 1);
    p.learn(105);
    EXPECT_EQ(p.printer.farCalls, 4);
    EXPECT_EQ(p.identity->selfFar().size(), 2u);
}

TEST(Identity, FarPrintsOfAFreshProfileWaitForFourPrintsOlderThan8Seconds)
{
    Profile p;
    // Each print is at least 0.2 from those before it, so none is dropped as a near duplicate and
    // the number of older prints depends on time alone. At 109 the print made at 101 is exactly 8
    // s old and does not count yet.
    float step = 0;
    for (double now = 100; now <= 112; now += 0.5) {
        p.printer.near = scalar(step += 0.2f);
        p.printer.far = scalar(step += 0.2f);
        p.learn(now);
        if (now < 112) {
            EXPECT_TRUE(p.identity->selfFar().empty()) << "at " << now;
        }
    }
    // Far prints came at 100, 103, 106, 109 and 112. At 109 only three prints
    // were older than 8 s (two of 100, one of 100.5); at 112 there were more.
    EXPECT_EQ(p.identity->selfFar().size(), 1u);
}

TEST(Identity, SavesAtMostEvery30SecondsWhileItChanges)
{
    Profile p;
    float value = 0;
    const auto learnNew = [&](double now) {
        p.printer.near = scalar(value += 0.1f);
        p.learn(now);
    };
    learnNew(100);
    EXPECT_EQ(p.stored().size(), 1u) << "30 s since the start: saved at once";
    // The call at 130 comes exactly 30 s after the save and still does not write. The one at 131
    // does, and it brings along the prints gathered in between.
    for (double now = 101; now <= 130; now += 1)
        learnNew(now);
    EXPECT_EQ(p.stored().size(), 1u) << "not again within 30 s";
    learnNew(131);
    EXPECT_EQ(p.stored().size(), size_t(p.identity->count()));
    EXPECT_FALSE(p.identity->dirty());
}

// Times are not kept in the file: prints added at 5 come back with loadedTime, which makes them
// count as old when far prints are measured. Their order is kept, as the fourth print shows.
TEST(Identity, TheFileHoldsTheUsersPrintsOnlyAndOnlyItsOwnerReadsIt)
{
    Profile p;
    p.fill(6, 5);
    p.identity->addOther(corner(15), 5);
    p.identity->save(10);
    const auto stored = p.stored();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[3].values, corner(3).values);
    EXPECT_TRUE(ownerOnly(QFile::permissions(p.path)));
    EXPECT_TRUE(ownerOnly(QFile::permissions(QFileInfo(p.path).absolutePath())));

    p.reload();
    ASSERT_EQ(p.identity->count(), 6);
    EXPECT_EQ(p.identity->othersCount(), 0) << "other people are never stored";
    EXPECT_EQ(p.identity->you()[0].time, Identity::loadedTime);
}

// The file decodes soundly but holds revision 2 while the printer gives revision 1, so its prints
// are skipped and the next save writes over it. Only a file that cannot be read is set aside.
TEST(Identity, PrintsOfAnotherRevisionAreNotLoaded)
{
    Profile p;
    writeAll(p.path, profileBytes(2, {corner(0, 2), corner(1, 2)}));
    p.reload();
    EXPECT_EQ(p.identity->count(), 0) << "learned again with this print model";
    p.fill(6);
    p.identity->save(10);
    EXPECT_EQ(p.stored().size(), 6u);
    EXPECT_TRUE(p.identity->file().setAsidePath().isEmpty()) << "a sound file of another model is replaced";
}

TEST(Identity, AProfileOfTheOlderPrinterIsSkippedAndLearnedAgain)
{
    Profile p;
    writeAll(p.path, profileBytes(1, {corner(0), corner(1), corner(2), corner(3), corner(4), corner(5)}));
    p.printer.revisionNumber = 2;
    p.reload();
    EXPECT_EQ(p.identity->count(), 0) << "prints of another printer cannot be compared";
    EXPECT_EQ(p.identity->judge(corner(0, 2)).isYou, false);

    // The seated user fills the profile again.
    double now = 100;
    // Steps of 0.5 s clear the gap for a profile being filled. The first call brings a far print
    // as well as a near one, so six prints are reached by the fifth call, and the sixth comes too
    // soon for a profile that is now ready.
    for (int i = 0; i < 6; ++i, now += 0.5) {
        p.printer.near = beside(corner(0, 2), 0.2f * float(i));
        p.printer.far = beside(corner(0, 2), 0.2f * float(i), 1);
        p.learn(now);
    }
    EXPECT_TRUE(p.identity->ready());
    EXPECT_TRUE(p.identity->judge(beside(corner(0, 2), 0.1f)).isYou);
    p.identity->save(now);
    const ProfileCodec::Decoded stored = ProfileCodec::decode(readAll(p.path), 2);
    EXPECT_EQ(int(stored.prints.size()), p.identity->count());
    EXPECT_TRUE(ProfileCodec::decode(readAll(p.path), 1).prints.empty()) << "the older printer's prints are gone";
}

TEST(Identity, AnUnreadableFileIsKeptAsideAndTheProfileLearnedAgain)
{
    const QByteArray sound = profileBytes(1, {corner(0), corner(1), corner(2)});
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"a truncated file", sound.chopped(5)},
        {"a foreign file", QByteArray("bplist00 something else entirely")},
    };
    for (const Case& c : cases) {
        Profile p;
        writeAll(p.path, c.data);
        p.reload();
        EXPECT_EQ(p.identity->count(), 0) << c.what;
        EXPECT_EQ(readAll(p.path), c.data) << c.what << ": untouched until the first save";

        float value = 0;
        // The loop ends on the count and not on a number of calls, because repeated additions of
        // 0.3 can land just under the gap and such a call teaches nothing. The first learning
        // already saves, so the unreadable file is moved aside there; the later saves must leave
        // that copy as it is.
        for (double now = 100; p.identity->count() < 6; now += 0.3) {
            p.printer.near = scalar(value += 0.1f);
            p.learn(now);
        }
        p.identity->save(200);
        const QString aside = p.identity->file().setAsidePath();
        ASSERT_FALSE(aside.isEmpty()) << c.what;
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("you2.prints.unreadable-"))) << c.what;
        EXPECT_EQ(readAll(aside), c.data) << c.what << ": the user's file is kept as it was";
        EXPECT_EQ(p.stored().size(), size_t(p.identity->count())) << c.what;
    }
}

TEST(Identity, AFailedSaveLeavesTheProfileToSaveAgain)
{
    Profile p;
    // A folder where the file should be: nothing is written over it.
    QDir().mkpath(p.path);
    p.fill(6);
    p.identity->save(10);
    EXPECT_TRUE(p.identity->dirty()) << "the change is not on disk";
    EXPECT_TRUE(QFileInfo(p.path).isDir());

    QDir(p.path).removeRecursively();
    // This write comes 10 s after the failed one, so saveIfDirty does not wait out the 30 s that
    // learning leaves between saves. It relies on the dirty flag having outlived the failure.
    p.identity->saveIfDirty(20);
    EXPECT_FALSE(p.identity->dirty());
    EXPECT_EQ(p.stored().size(), 6u);
}

// Both windows go with the user's prints because their distances were measured to them, and kept
// on they would shape the limit for whoever is learned next. The prints of others do not depend on
// the user and stay.
TEST(Identity, ForgettingDropsTheUserButNotOthers)
{
    Profile p;
    p.fill(6, 0);
    p.identity->addOther(beside(corner(0), 0.7f), 0);
    p.printer.near = beside(corner(0), 0.2f);
    p.printer.far = beside(corner(1), 0.3f);
    // The prints made at 0 are more than 8 s old by now, so this learning also records a far
    // distance, which gives forget() something to clear in selfFar.
    p.learn(100);
    p.identity->save(100);
    // A copy kept aside from an earlier run holds the user's prints too.
    writeAll(p.path + QStringLiteral(".unreadable-20240101-120000"), QByteArray("old"));
    ASSERT_TRUE(QFileInfo::exists(p.path));
    ASSERT_FALSE(p.identity->otherNear().empty());

    p.identity->forget();
    EXPECT_EQ(p.identity->count(), 0);
    EXPECT_EQ(p.identity->othersCount(), 1);
    EXPECT_TRUE(p.identity->selfFar().empty());
    EXPECT_TRUE(p.identity->otherNear().empty());
    EXPECT_FALSE(QFileInfo::exists(p.path));
    EXPECT_TRUE(QDir(QFileInfo(p.path).absolutePath()).entryList(QDir::Files).isEmpty())
        << "no copy of the user's prints is left";
}

// Empty windows are written as 0.00, which means no value and not a distance of zero. One other at
// 0.7 shows up at once but leaves the limit at 0.95, since five are needed to move it.
TEST(Identity, SummaryForTheWatchLog)
{
    Profile p;
    EXPECT_EQ(p.identity->summary(), "views 0 others 0 far90 0.00 other10 0.00 limit 0.95");
    p.fill(6);
    p.identity->addOther(beside(corner(0), 0.7f), 0);
    EXPECT_EQ(p.identity->summary(), "views 6 others 1 far90 0.00 other10 0.70 limit 0.95");
}

// A box of 0.01 covers about 6 x 5 pixels of the 640 x 480 frame. The size is checked before the
// printer is called, so a tiny face costs nothing even though the script has a print ready for it.
TEST(Identity, PrintsOnlyFacesLargeEnough)
{
    Profile p;
    p.printer.near = corner(0);
    EXPECT_FALSE(p.identity->print(QRectF(0.5, 0.5, 0.01, 0.01), *p.frame, false));
    EXPECT_EQ(p.printer.nearCalls, 0) << "too small to ask the printer";
    EXPECT_TRUE(p.identity->print(p.box, *p.frame, false));
}

}  // namespace
