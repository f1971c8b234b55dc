/*
 * Tests how Activity applies a correction file lying next to its activity file. A table of cases
 * writes both files, starts an Activity and compares the days it holds and the bytes left on disk.
 * Two more tests cover an unreadable history and a failing write, where the correction has to
 * survive. The expected days mostly derive from kStored, kTooMuch and kCorrected, so a change to
 * one of these shifts many cases.
 */
#include "ActivityTesting.h"

#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace {

using Day = Activity::Day;

// Serves both as the stored file and as the simplest form of a correction, a bare array of days.
QByteArray compact(const std::vector<Day>& days)
{
    QJsonArray list;
    for (const Day& day : days)
        list.append(ActivityCodec::toJson(day));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Maps dates to look values, the form used under "longestLook" and "nearestLook". A date given
// twice would keep its last value.
QJsonObject looks(std::initializer_list<std::pair<const char*, double>> entries)
{
    QJsonObject object;
    for (const auto& [date, value] : entries)
        object.insert(QString::fromLatin1(date), value);
    return object;
}

// Writes all three keys even when the maps are empty. That matters: the table expects an object
// holding only "subtract" to be ignored. Going through compact and back turns the days into a JSON
// array.
QByteArray correctionObject(const std::vector<Day>& subtract, const QJsonObject& longest = {},
                            const QJsonObject& nearest = {})
{
    return QJsonDocument(QJsonObject{{"subtract", QJsonDocument::fromJson(compact(subtract)).array()},
                                     {"longestLook", longest},
                                     {"nearestLook", nearest}})
        .toJson();
}

struct CorrectionCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::vector<Day> stored;
    QByteArray correction;
    std::vector<Day> expected; // stored days afterwards
    bool applied;              // activity file rewritten and correction deleted
};

class ActivityCorrectionFile : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(ActivityCorrectionFile, AppliesOnceOrStaysForTheNextStart)
{
    const CorrectionCase& c = GetParam();
    TempDir dir;
    const QString path = dir.file("activity.json");
    // Activity is given only the path of the activity file, so the correction must have this name
    // and lie in the same directory to be found.
    const QString correctionPath = dir.file("activity-correction.json");
    // Written compactly, so a rewrite shows in the bytes.
    const QByteArray original = compact(c.stored);
    writeFile(path, original);
    writeFile(correctionPath, c.correction);

    ManualClock clock(1000.0, utc(2025, 3, 4, 12));
    // The correction is handled during construction, so both files have to be on disk before this
    // line.
    Activity activity(path, clock);

    // The range is wide enough to take in every date in the table, so an unexpected extra day
    // would show up too.
    EXPECT_EQ(activity.days(utc(2000, 1, 1), utc(2100, 1, 1)), c.expected);
    if (c.applied) {
        EXPECT_EQ(readFile(path), ActivityCodec::encode(c.expected));
        EXPECT_FALSE(QFileInfo::exists(correctionPath));
    } else {
        // A correction that isn't applied must leave both files exactly as they were, byte for
        // byte.
        EXPECT_EQ(readFile(path), original);
        EXPECT_EQ(readFile(correctionPath), c.correction);
    }
    // Applying is not a change of its own: nothing more to save.
    QFile::remove(path);
    // If applying had left the days marked as unsaved, this call would create the removed file
    // again.
    activity.saveIfNeeded(true);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Sets the day's totals and the counts of hour 9 separately, since a correction lowers each on its
// own.
const Day kStored = dayWith("2025-03-04", [](Day& d) {
    d.people = 2;
    d.hours[9].people = 2;
    d.lookers = 1;
    d.hours[9].lookers = 1;
    d.winks = 1;
    d.watched = 10;
    d.blurredForLooks = 6.5;
    d.longestLook = 4.25;
    d.nearestLook = 1.5;
});

// Takes out more than was stored, and the same longest and nearest looks.
const Day kTooMuch = dayWith("2025-03-04", [](Day& d) {
    d.people = 5;
    d.hours[9].people = 3;
    d.winks = 1;
    d.watched = 20;
    d.blurredForLooks = 4;
    d.longestLook = 4.25;
    d.nearestLook = 1.5;
});

// This is kStored less kTooMuch. People go from 2 to 0 instead of -3, hour 9 from 2 to 0, winks
// from 1 to 0 and watched from 10 to 0, while blurredForLooks is 6.5 - 4 = 2.5. Lookers stay at 1,
// as kTooMuch names none. Both looks are gone because they equal those in kTooMuch.
const Day kCorrected = dayWith("2025-03-04", [](Day& d) {
    d.lookers = 1;
    d.hours[9].lookers = 1;
    d.blurredForLooks = 2.5;
});

// Takes the day by value, so the shared constants stay unchanged.
Day withLooks(Day day, double longest, std::optional<double> nearest)
{
    day.longestLook = longest;
    day.nearestLook = nearest;
    return day;
}

// The ends of the number ranges, where plain subtraction of counts would overflow.
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr double kMaxTime = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, ActivityCorrectionFile,
    ::testing::Values(
        CorrectionCase{"overSubtractionClampsToZeroAndClearsEqualLooks", {kStored}, correctionObject({kTooMuch}),
                       {kCorrected}, true},
        CorrectionCase{"lookMapsWin", {kStored},
                       correctionObject({kTooMuch}, looks({{"2025-03-04", 3.0}}), looks({{"2025-03-04", 2.0}})),
                       {withLooks(kCorrected, 3.0, 2.0)}, true},
        CorrectionCase{"differentLooksStay", {kStored},
                       correctionObject({withLooks(kTooMuch, 4.0, 1.25)}), {withLooks(kCorrected, 4.25, 1.5)}, true},
        CorrectionCase{"bareArrayIsApplied", {kStored}, compact({kTooMuch}), {kCorrected}, true},
        CorrectionCase{"onlySubtractObjectIsIgnoredAndKept", {kStored},
                       QJsonDocument(QJsonObject{{"subtract", QJsonDocument::fromJson(compact({kTooMuch})).array()}})
                           .toJson(),
                       {kStored}, false},
        CorrectionCase{"brokenDayIsIgnoredAndKept", {kStored}, R"([{"date": "2025-03-04", "people": 1}])", {kStored},
                       false},
        CorrectionCase{"notJsonIsIgnoredAndKept", {kStored}, "{", {kStored}, false},
        CorrectionCase{"unknownDateChangesNothingButIsSpent", {kStored},
                       correctionObject({dayWith("2025-01-01", [](Day& d) { d.people = 1; })},
                                        looks({{"2025-01-01", 9.0}})),
                       {kStored}, true},
        CorrectionCase{"dateListedTwiceIsCorrectedTwice", {kStored},
                       compact({dayWith("2025-03-04", [](Day& d) { d.people = 1; }),
                                dayWith("2025-03-04", [](Day& d) { d.people = 1; })}),
                       {[] {
                           // Two entries of 1 person each take 2 down to 0. Hour 9 keeps its 2
                           // people, because the entries change no hours and the total isn't
                           // worked out from them.
                           Day d = kStored;
                           d.people = 0;
                           return d;
                       }()},
                       true},
        // Amounts no one would write stay inside the range instead of wrapping,
        // and negative ones take nothing off rather than add.
        CorrectionCase{"extremeAmountsStayInRange",
                       {dayWith("2025-03-04",
                                [](Day& d) {
                                    d.people = 5;
                                    // Already negative in the store: taking kMax from this would
                                    // run below the range, but the expected day has the value of a
                                    // fresh one.
                                    d.looks = kMin;
                                    d.watched = 10;
                                })},
                       compact({dayWith("2025-03-04",
                                        [](Day& d) {
                                            // Taking off kMin would mean adding more than the type
                                            // can hold to the stored 5; the expected day still has
                                            // 5.
                                            d.people = kMin;
                                            d.looks = kMax;
                                            d.watched = -kMaxTime;
                                            d.atDesk = kMaxTime;
                                        })}),
                       {dayWith("2025-03-04",
                                [](Day& d) {
                                    d.people = 5;
                                    d.watched = 10;
                                })},
                       true},
        // A correction takes counts out: negative amounts and negative new
        // looks are ignored, the rest of the correction still applies.
        CorrectionCase{"negativeAmountsAddNothing", {kStored},
                       correctionObject({dayWith("2025-03-04",
                                                 [](Day& d) {
                                                     // Subtracted as it stands, -3 would raise the people
                                                     // from 2 to 5.
                                                     d.people = -3;
                                                     d.hours[9].people = -3;
                                                     d.lookers = 1;
                                                     d.hours[9].lookers = 1;
                                                     d.winks = -1;
                                                     d.watched = -5;
                                                     d.blurredForLooks = -1;
                                                 })},
                                        looks({{"2025-03-04", -2.0}}), looks({{"2025-03-04", -1.0}})),
                       {[] {
                           // Only the one positive amount counts: lookers go from 1 to 0, in the
                           // total and in hour 9. The looks stay at 4.25 and 1.5, since the
                           // negative values in the maps are passed over.
                           Day d = kStored;
                           d.lookers = 0;
                           d.hours[9].lookers = 0;
                           return d;
                       }()},
                       true},
        // Hours pair up by index; the stored list keeps its length.
        CorrectionCase{"hourListsOfOtherLengths",
                       {[] {
                            // Three hours are stored, the last with a negative count, against a
                            // correction of 30 hours.
                            Day d = Day::fresh("2025-03-03");
                            d.hours = {{2, 2, 2, 2}, {2, 2, 2, 2}, {-1, 0, 0, 0}};
                            return d;
                        }(),
                        dayWith("2025-03-04", [](Day& d) { d.hours[0] = d.hours[23] = {2, 2, 2, 2}; })},
                       compact({[] {
                                    Day d = Day::fresh("2025-03-03");
                                    d.hours.assign(30, {1, 1, 1, 1});
                                    return d;
                                }(),
                                [] {
                                    Day d = Day::fresh("2025-03-04");
                                    // The opposite case: one hour in the correction against a full
                                    // day in the store.
                                    d.hours = {{1, 1, 1, 1}};
                                    return d;
                                }()}),
                       {[] {
                            Day d = Day::fresh("2025-03-03");
                            // Still three hours: 2 - 1 = 1 in the first two, and the stored -1
                            // comes up to 0. The other 27 hours of the correction have no partner
                            // and are dropped.
                            d.hours = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};
                            return d;
                        }(),
                        dayWith("2025-03-04",
                                [](Day& d) {
                                    // Only hour 0 has a partner, so hour 23 keeps its 2s.
                                    d.hours[0] = {1, 1, 1, 1};
                                    d.hours[23] = {2, 2, 2, 2};
                                })},
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// A correction is meant for the history it was written against: with that
// history unreadable it waits, untouched.
TEST(ActivityCorrectionSafety, WaitsWhileTheActivityFileIsUnreadable)
{
    TempDir dir;
    const QString correctionPath = dir.file("activity-correction.json");
    // The table shows that this same correction is applied to a readable history, so only the
    // broken file can be what holds it back.
    const QByteArray correction = compact({kTooMuch});
    writeFile(dir.file("activity.json"), "[{]");
    writeFile(correctionPath, correction);
    ManualClock clock(1000.0, utc(2025, 3, 4, 12));
    Activity activity(dir.file("activity.json"), clock);
    // Recording something and saving must not use up the correction either, so both happen before
    // the check.
    activity.person();
    activity.saveIfNeeded(true);
    EXPECT_EQ(readFile(correctionPath), correction);
}

// Deleting the correction before the corrected days are on disk would lose it;
// applying it twice would subtract twice. It goes only with a successful write.
TEST(ActivityCorrectionSafety, StaysUntilTheCorrectedDaysAreWritten)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    const QString correctionPath = dir.file("activity-correction.json");
    const QByteArray original = compact({kStored});
    writeFile(path, original);
    writeFile(correctionPath, compact({kTooMuch}));
    // Fixes the time zone so that noon UTC falls in hour 13: Berlin is one hour ahead in early
    // March.
    LocalZone zone(kBerlin);
    ManualClock clock(1000.0, utc(2025, 3, 4, 12));

    // Optional so that the object can be built inside the block with the limit and still be used
    // after it.
    std::optional<Activity> activity;
    {
        // A tiny file size limit makes every write fail, even for root.
        struct rlimit previous {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = previous;
        // Lowers only the soft limit; the hard one stays, so the process may raise it again
        // afterwards. The stored days need far more than 16 bytes.
        tiny.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // Applies the correction in memory and tries to write the result, which fails.
        activity.emplace(path, clock);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        // Put back only after the limit, so no write can meet the small limit with the default
        // handler. Both hold for the whole process and would otherwise affect later tests.
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(readFile(path), original);
    EXPECT_TRUE(QFileInfo::exists(correctionPath));

    activity->person();
    // Writing works again, so this save brings the corrected days and the new person to disk
    // together.
    activity->saveIfNeeded(false);
    // Shows that the correction counted once: blurredForLooks is 2.5, where a second subtraction
    // of 4 would have left 0. The corrected 0 people plus the new one make 1, in the total and in
    // hour 13.
    Day expected = kCorrected;
    expected.people = 1;
    expected.hours[13].people = 1;
    EXPECT_EQ(fileDays(path), std::vector<Day>{expected});
    EXPECT_FALSE(QFileInfo::exists(correctionPath));
}

}
