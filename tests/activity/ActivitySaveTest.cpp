/*
 * Exercises when an Activity store writes its counts to disk and whether they survive concurrent
 * use. Each test builds a Store on a path in a new temporary folder, adds counts, moves a
 * hand-driven clock and calls saveIfNeeded, then reads the file back through fileDays to see which
 * copy was written. The threaded test joins the counters before it tells the savers to stop, so
 * the last save comes after the last count.
 */
#include "ActivityTesting.h"

#include "platform/fake/timing/ManualClock.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Members are built in this order and destroyed in reverse: the zone is pinned before the activity
// exists, and the clock handed to the activity outlives it.
struct Store {
    explicit Store(const QString& path) : activity(path, clock) {}
    LocalZone zone{"UTC0"};
    ManualClock clock{1000.0, utc(2025, 3, 4, 12)};
    Activity activity;
};

// People in the first saved day, or -1 for a missing, undecodable or empty file, so a failure
// cannot pass for a real count.
std::int64_t savedPeople(const QString& path)
{
    const auto days = fileDays(path);
    return days && !days->empty() ? days->front().people : -1;
}

TEST(ActivitySave, WritesAtMostOnceAMinuteUnlessForcedAndOnlyAfterAChange)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    Store store(path);

    store.activity.saveIfNeeded(false);
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing counted, nothing written";

    store.activity.person();
    store.activity.saveIfNeeded(false);
    EXPECT_EQ(savedPeople(path), 1) << "the first save after start goes ahead at once";

    store.activity.person();
    store.clock.advance(59);
    store.activity.saveIfNeeded(false);
    EXPECT_EQ(savedPeople(path), 1) << "59 s after the last save";
    store.clock.advance(1);
    store.activity.saveIfNeeded(false);
    EXPECT_EQ(savedPeople(path), 2) << "60 s after the last save";

    // With the file gone, a write would bring it back; comparing counts could not reveal one, as
    // they would still read 2.
    QFile::remove(path);
    store.activity.saveIfNeeded(true);
    EXPECT_FALSE(QFileInfo::exists(path)) << "a forced save of an unchanged store writes nothing";

    // The clock has not moved since the save at 60 s, so only the force flag can let this count
    // through.
    store.activity.person();
    store.activity.saveIfNeeded(true);
    EXPECT_EQ(savedPeople(path), 3) << "a forced save does not wait";
}

// With the clock set back, the time since the last save is unknown; waiting
// for the clock to catch up could hold counts in memory for hours.
TEST(ActivitySave, AClockSetBackDoesNotHoldSavesBack)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    Store store(path);
    store.activity.person();
    store.activity.saveIfNeeded(false);
    // One hour back is still 4 March, so the second count joins the first in the same day record.
    store.clock.setWall(utc(2025, 3, 4, 11));
    store.activity.person();
    store.activity.saveIfNeeded(false);
    EXPECT_EQ(savedPeople(path), 2);
}

// Counting from several threads while saves and queries run loses nothing, and
// the file ends with the newest copy even though saves write outside the lock.
TEST(ActivityConcurrency, CountsStayExactWhileSavesAndQueriesRun)
{
    TempDir dir;
    const QString path = dir.file("activity.json");
    Store store(path);
    constexpr int kCounters = 4;
    constexpr int kRounds = 300;

    std::atomic<bool> counting{true};
    std::atomic<bool> queriesOk{true};
    std::vector<std::thread> savers;
    for (int s = 0; s < 2; ++s) {
        // s is captured by value because the loop changes it while the threads start. Saver 0
        // forces each save; saver 1 keeps to the one-minute wait.
        savers.emplace_back([&, s] {
            std::int64_t seen = 0;
            while (counting.load()) {
                store.activity.saveIfNeeded(s == 0);
                store.clock.advance(0.5);
                const auto days = store.activity.days(store.clock.wall(), store.clock.wall());
                const std::int64_t people = days.empty() ? 0 : days.front().people;
                if (people < seen)
                    queriesOk = false;
                seen = people;
            }
            // counting turns false only after the counters are joined, so this forced save covers
            // whatever they added last.
            store.activity.saveIfNeeded(true);
        });
    }
    std::vector<std::thread> counters;
    for (int c = 0; c < kCounters; ++c) {
        counters.emplace_back([&, c] {
            for (int i = 0; i < kRounds; ++i) {
                store.activity.person();
                store.activity.passer();
                store.activity.looker(1.0 + c);
                store.activity.lookStarted();
                // 0.25 and 0.5 are exact in binary, so 1200 additions in any order give exactly
                // 300 and 600, and the checks below can compare doubles for equality.
                store.activity.lookEnded(0.25);
                store.activity.addTime(1, 0.5);
                store.activity.gesture(Activity::Gesture::palm);
            }
        });
    }
    for (auto& thread : counters)
        thread.join();
    counting = false;
    for (auto& thread : savers)
        thread.join();

    constexpr std::int64_t total = kCounters * kRounds;
    const auto day = store.activity.day(QStringLiteral("2025-03-04"));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->people, total);
    EXPECT_EQ(day->passing, total);
    EXPECT_EQ(day->lookers, total);
    EXPECT_EQ(day->looks, total);
    EXPECT_EQ(day->palms, total);
    EXPECT_EQ(day->watched, double(total));
    EXPECT_EQ(day->atDesk, total * 0.5);
    EXPECT_EQ(day->blurredForLooks, total * 0.25);
    EXPECT_EQ(day->nearestLook, 1.0);
    Activity::Hour hours;
    for (const auto& hour : day->hours) {
        hours.people += hour.people;
        hours.passing += hour.passing;
        hours.lookers += hour.lookers;
        hours.looks += hour.looks;
    }
    EXPECT_EQ(hours, (Activity::Hour{total, total, total, total}));
    EXPECT_TRUE(queriesOk.load()) << "a query saw a count go backwards";
    EXPECT_EQ(fileDays(path), std::vector<Activity::Day>{*day}) << "the newest copy is the one on disk";
}

}
