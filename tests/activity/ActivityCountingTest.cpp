/*
 * Runs short counting scenarios on an Activity store driven by a hand-moved clock and compares the
 * stored days with the expected ones. Each table row brings a start instant, a lambda that makes
 * the calls, and the full list of days they must leave; one shared test body builds a fresh store
 * in a temporary folder for it. Whole days are compared, so a row also pins the counters it
 * doesn't mention. A separate test starts from a file already at the numeric limits and follows
 * those values through counting, saving and rereading.
 */
#include "ActivityTesting.h"

#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Day = Activity::Day;

// One table row. The lambda gets the clock as well as the store so that it can move time between
// two counts; an empty expected list means that the calls must leave no day behind.
struct CountCase {
    const char* name;
    std::chrono::system_clock::time_point start; // UTC; the zone is Central European
    std::function<void(Activity&, ManualClock&)> count;
    std::vector<Day> expected; // every stored day afterwards
};

class ActivityCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(ActivityCounting, CountsIntoTheLocalDayAndHour)
{
    const CountCase& c = GetParam();
    // The expected days and hours are local ones, so the zone is pinned before the store exists
    // instead of being taken from the machine.
    LocalZone zone(kBerlin);
    TempDir dir;
    ManualClock clock(1000.0, c.start);
    // Declared last, so it is destroyed first, while the clock and the folder it was given still
    // exist.
    Activity activity(dir.file("activity.json"), clock);
    c.count(activity, clock);
    // The range is far wider than the dates in the table, so a day created by mistake fails the
    // comparison too.
    EXPECT_EQ(activity.days(utc(2000, 1, 1), utc(2100, 1, 1)), c.expected);
}

// NaN compares false with everything, so a check such as "amount < 0" alone would let it through;
// the rows below try it beside both infinities.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ActivityCounting,
    ::testing::Values(
        CountCase{"midnightStartsANewDayInHourZero", utc(2025, 3, 4, 22, 59, 59),
                  [](Activity& a, ManualClock& clock) {
                      a.person();
                      // 22:59:59 UTC is 23:59:59 local, so this one second moves the second person
                      // to 00:00:00 on 5 March.
                      clock.advance(1);
                      a.person();
                  },
                  {dayWith("2025-03-04",
                           [](Day& d) {
                               d.people = 1;
                               d.hours[23].people = 1;
                           }),
                   dayWith("2025-03-05",
                           [](Day& d) {
                               d.people = 1;
                               d.hours[0].people = 1;
                           })}},
        // 02:30 summer time, then 02:30 winter time an hour later.
        CountCase{"repeatedAutumnHourCountsTwiceIntoOneHour", utc(2025, 10, 26, 0, 30),
                  [](Activity& a, ManualClock& clock) {
                      a.lookStarted();
                      // The clocks go back at 01:00 UTC, between the two calls: 00:30 UTC is read
                      // at UTC+2 and 01:30 UTC at UTC+1, so both land in hours[2].
                      clock.advance(3600);
                      a.lookStarted();
                  },
                  {dayWith("2025-10-26",
                           [](Day& d) {
                               d.looks = 2;
                               d.hours[2].looks = 2;
                           })}},
        // 01:30 winter time, then 03:30 summer time: hour 2 never happens.
        CountCase{"skippedSpringHourStaysEmpty", utc(2025, 3, 30, 0, 30),
                  [](Activity& a, ManualClock& clock) {
                      a.passer();
                      // The clocks go forward at 01:00 UTC, so one real hour moves the local time
                      // by two.
                      clock.advance(3600);
                      a.passer();
                  },
                  {dayWith("2025-03-30",
                           [](Day& d) {
                               d.passing = 2;
                               d.hours[1].passing = 1;
                               d.hours[3].passing = 1;
                           })}},
        CountCase{"nearestLookIsTheSmallestDistance", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      // The smallest distance stands in the middle, so keeping either the first or
                      // the last value would fail. Noon UTC is 13:00 in winter, hence hour 13
                      // below.
                      a.looker(2.4);
                      a.looker(1.1);
                      a.looker(3.0);
                  },
                  {dayWith("2025-03-04",
                           [](Day& d) {
                               d.lookers = 3;
                               d.hours[13].lookers = 3;
                               d.nearestLook = 1.1;
                           })}},
        CountCase{"longestLookIsTheLongestDuration", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      // The longest comes first, so keeping the latest would give 2.0. The
                      // durations also add up: 3.5 + 2.0 = 5.5. Ending a look doesn't count as a
                      // look, so looks stays untouched.
                      a.lookEnded(3.5);
                      a.lookEnded(2.0);
                  },
                  {dayWith("2025-03-04",
                           [](Day& d) {
                               d.blurredForLooks = 5.5;
                               d.longestLook = 3.5;
                           })}},
        CountCase{"gesturesAndTimeCountPerDayOnly", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      a.gesture(Activity::Gesture::cover);
                      a.gesture(Activity::Gesture::wink);
                      a.gesture(Activity::Gesture::wink);
                      a.gesture(Activity::Gesture::palm);
                      a.gesture(Activity::Gesture::fist);
                      // The first amount goes to watched, 5 + 5.5 = 10.5, and the second to
                      // atDesk, 4 + 0 = 4.
                      a.addTime(5, 4);
                      a.addTime(5.5, 0);
                  },
                  {dayWith("2025-03-04",
                           [](Day& d) {
                               d.covers = d.palms = d.fists = 1;
                               d.winks = 2;
                               d.watched = 10.5;
                               d.atDesk = 4;
                           })}},
        // A wink that was a hand on its way over the camera; a recount with
        // nothing left to take (past midnight) only adds.
        CountCase{"aRecountMovesOneGestureAndNeverGoesBelowZero", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      a.gesture(Activity::Gesture::wink);
                      // Takes the wink back, 1 - 1 = 0, and adds a cover. The next call finds no
                      // palm to take, leaves palms at 0 and still adds the fist.
                      a.recount(Activity::Gesture::wink, Activity::Gesture::cover);
                      a.recount(Activity::Gesture::palm, Activity::Gesture::fist);
                  },
                  {dayWith("2025-03-04", [](Day& d) { d.covers = d.fists = 1; })}},
        // Such amounts would make the file unwritable or poison the sums.
        CountCase{"nonFiniteAndNegativeAmountsAreIgnored", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      // The two amounts are judged separately: the infinite one is dropped while
                      // the 5 beside it still counts, which is the 5 expected in atDesk.
                      a.addTime(inf, 5);
                      a.addTime(-1, nan);
                      a.addTime(nan, inf);
                      a.lookEnded(inf);
                      a.lookEnded(-2);
                      // A bad distance drops only the distance. The looker is still counted, so
                      // three calls give three lookers and no nearest look.
                      a.looker(nan);
                      a.looker(-inf);
                      a.looker(-0.5);
                  },
                  {dayWith("2025-03-04",
                           [](Day& d) {
                               d.atDesk = 5;
                               d.lookers = 3;
                               d.hours[13].lookers = 3;
                           })}},
        CountCase{"nothingCountedCreatesNoDay", utc(2025, 3, 4, 12),
                  [](Activity& a, ManualClock&) {
                      // Ignored amounts mustn't create an empty day as a side effect.
                      a.addTime(nan, -1);
                      a.lookEnded(nan);
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counters already at the top of the range from the file stay there, and time
// sums stay finite so the file remains writable.
TEST(ActivityCountingLimits, SumsSaturateInsteadOfOverflowing)
{
    LocalZone zone(kBerlin);
    TempDir dir;
    const QString path = dir.file("activity.json");
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr double maxTime = std::numeric_limits<double>::max();
    // Written before the store is built, because the store reads its file during construction.
    writeFile(path, encodeDays({dayWith("2025-03-04", [&](Day& d) {
                  d.people = max;
                  d.hours[13].people = max;
                  d.watched = maxTime;
              })}));
    ManualClock clock(1000.0, utc(2025, 3, 4, 12));
    Activity activity(path, clock);
    activity.person();
    // Plain addition of the two would give infinity, which JSON can't hold.
    activity.addTime(maxTime, 0);
    // The first call brings the sum from 0 to the limit, the second would push it over.
    activity.lookEnded(maxTime);
    activity.lookEnded(maxTime);

    const auto day = activity.day("2025-03-04");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->people, max);
    EXPECT_EQ(day->hours[13].people, max);
    EXPECT_EQ(day->watched, maxTime);
    EXPECT_EQ(day->blurredForLooks, maxTime);
    activity.saveIfNeeded(true);
    const auto saved = fileDays(path);
    ASSERT_TRUE(saved) << "the saved file reads back";
    // The largest 64-bit count has no exact double, so this equality also needs counts to be
    // written and read as integers.
    EXPECT_EQ(saved->front(), *day);
}

}
