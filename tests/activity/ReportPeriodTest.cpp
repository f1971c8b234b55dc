/*
 * Checks how a period, the current day and the recorded day keys become a first and a last
 * calendar day, both included. Each case's UTC instant goes through at() into a ManualClock,
 * today() turns that into a local date, and days() counts back from it. The time zone belongs to
 * the whole process, so LondonTime sets it before each case and puts it back afterwards.
 */
#include "activity/report/ReportPeriod.h"

#include "platform/fake/timing/ManualClock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(ReportPeriodName, ExactMatch)
{
    // Names are case-sensitive, and one that doesn't match gives nullopt instead of a default
    // period.
    EXPECT_EQ(ReportPeriodInfo::fromName("week"), ReportPeriod::week);
    EXPECT_EQ(ReportPeriodInfo::fromName("Week"), std::nullopt);
}

// Runs the test in a zone with daylight saving, whatever the machine's zone.
class LondonTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a QByteArray, because the pointer from getenv may no longer be valid once TZ
        // is changed.
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        setZone("Europe/London");
    }
    void TearDown() override { setZone(saved_); }

    static system_clock::time_point at(const char* utc)
    {
        // The trailing Z in the text makes it UTC, so the zone set by the fixture doesn't shift
        // the instant.
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate);
        return system_clock::time_point{milliseconds{moment.toMSecsSinceEpoch()}};
    }

private:
    static void setZone(const QByteArray& zone)
    {
        // Empty stands for "was not set". Setting TZ to an empty string instead would select UTC
        // rather than the machine's zone.
        if (zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        // Makes the C library reread TZ; otherwise it could go on using the earlier zone.
        tzset();
    }
    QByteArray saved_;
};

struct PeriodCase {
    const char* name;
    const char* nowUtc;
    ReportPeriod period;
    QStringList recordedKeys; // ascending, as the store sorts them
    ReportDays days;
};

class Periods : public LondonTime, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(Periods, CalendarDays)
{
    const auto& c = GetParam();
    const ManualClock clock(0, at(c.nowUtc));
    EXPECT_EQ(ReportPeriodInfo::days(c.period, ReportPeriodInfo::today(clock), c.recordedKeys), c.days);
}

const QDate march1{2025, 3, 1};

// Periods count today as one of their days: a week on 3 March goes back 6 days to 25 February, and
// a month on 1 March goes back 29 days to 31 January. "All" starts at the earliest valid record,
// but never after today.
INSTANTIATE_TEST_SUITE_P(
    Table, Periods,
    ::testing::Values(
        PeriodCase{"today", "2025-03-01T12:00:00Z", ReportPeriod::today, {}, {march1, march1}},
        PeriodCase{"yesterdayAcrossMonthEnd", "2025-03-01T12:00:00Z", ReportPeriod::yesterday, {},
                   {{2025, 2, 28}, {2025, 2, 28}}},
        PeriodCase{"yesterdayInLeapYear", "2024-03-01T12:00:00Z", ReportPeriod::yesterday, {},
                   {{2024, 2, 29}, {2024, 2, 29}}},
        PeriodCase{"weekAcrossMonthEnd", "2025-03-03T09:00:00Z", ReportPeriod::week, {},
                   {{2025, 2, 25}, {2025, 3, 3}}},
        PeriodCase{"monthIsThirtyDays", "2025-03-01T12:00:00Z", ReportPeriod::month, {},
                   {{2025, 1, 31}, march1}},
        PeriodCase{"monthAcrossYearEnd", "2025-01-10T12:00:00Z", ReportPeriod::month, {},
                   {{2024, 12, 12}, {2025, 1, 10}}},
        // 00:30 on 31 March in London, the day after the clocks went forward,
        // is still 30 March in UTC.
        PeriodCase{"weekOverDaylightSaving", "2025-03-30T23:30:00Z", ReportPeriod::week, {},
                   {{2025, 3, 25}, {2025, 3, 31}}},
        PeriodCase{"yesterdayOverDaylightSaving", "2025-03-30T23:30:00Z", ReportPeriod::yesterday, {},
                   {{2025, 3, 30}, {2025, 3, 30}}},
        PeriodCase{"weekOverAutumnChange", "2025-10-26T23:30:00Z", ReportPeriod::week, {},
                   {{2025, 10, 20}, {2025, 10, 26}}},
        PeriodCase{"allWithoutRecords", "2025-03-01T12:00:00Z", ReportPeriod::all, {}, {march1, march1}},
        PeriodCase{"allFromEarliest", "2025-03-01T12:00:00Z", ReportPeriod::all, {"2024-11-02", "2025-02-01"},
                   {{2024, 11, 2}, march1}},
        PeriodCase{"allEarliestLater", "2025-03-01T12:00:00Z", ReportPeriod::all, {"2025-03-02"},
                   {march1, march1}},
        PeriodCase{"allEarliestUnreadable", "2025-03-01T12:00:00Z", ReportPeriod::all, {"2025-02-30"},
                   {march1, march1}},
        // A day that is no date does not move the period; the first one that is, does.
        PeriodCase{"allSkipsImpossibleDates", "2025-03-01T12:00:00Z", ReportPeriod::all,
                   {"2024-13-45", "2024-2-3", "2025-01-10"}, {{2025, 1, 10}, march1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
