/*
 * Pins down the wording of durations, date ranges and the proposed file name, all made by
 * ActivityReport without drawing a page. Named cases in two tables feed the first two functions.
 * The locale is passed in as British English, so the results don't depend on the machine's
 * language.
 */
#include "activity/report/ActivityReport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DurationCase {
    const char* name;
    double seconds;
    const char* text;
};

class Duration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Duration, Reads)
{
    EXPECT_EQ(ActivityReport::duration(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

// Seconds are rounded first and larger units then cut off: 59.5 becomes 60 and reads "1 min",
// while 3599 stays "59 min". Hours never turn into days. Not-a-number counts as zero, and huge or
// infinite values stop at one cap, about 1e15 seconds.
INSTANTIATE_TEST_SUITE_P(
    Table, Duration,
    ::testing::Values(DurationCase{"zero", 0, "0 s"}, DurationCase{"roundsDown", 59.4, "59 s"},
                      DurationCase{"halfRoundsUp", 59.5, "1 min"}, DurationCase{"lastMinute", 3599, "59 min"},
                      DurationCase{"oneHour", 3600, "1 h 00 min"}, DurationCase{"hourAndHalf", 5430, "1 h 30 min"},
                      DurationCase{"minutesPadded", 65 * 60, "1 h 05 min"},
                      DurationCase{"noUnitOfDays", 93600, "26 h 00 min"},
                      DurationCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), "0 s"},
                      DurationCase{"huge", 1e300, "277777777777 h 46 min"},
                      DurationCase{"infinite", std::numeric_limits<double>::infinity(), "277777777777 h 46 min"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* name;
    QDate start;
    QDate end;
    bool shortForm;
    const char* text;
};

class RangeText : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeText, English)
{
    const auto& c = GetParam();
    EXPECT_EQ(ActivityReport::rangeText(c.start, c.end, c.shortForm, QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QString::fromUtf8(c.text));
}

// Only the end carries a year, even when the start lies in the year before, as with 30 December
// 2024.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeText,
    ::testing::Values(
        RangeCase{"weekLong", {2025, 2, 25}, {2025, 3, 3}, false, "Tuesday 25 February – Monday 3 March 2025"},
        RangeCase{"weekShort", {2025, 2, 25}, {2025, 3, 3}, true, "Tue 25 Feb – Mon 3 Mar 2025"},
        RangeCase{"dayLong", {2025, 3, 3}, {2025, 3, 3}, false, "Monday 3 March 2025"},
        // One day takes the end's format, year included, even when short.
        RangeCase{"dayShort", {2025, 3, 3}, {2025, 3, 3}, true, "Mon 3 Mar 2025"},
        RangeCase{"acrossYears", {2024, 12, 30}, {2025, 1, 5}, true, "Mon 30 Dec – Sun 5 Jan 2025"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProposedFileName, NamesTheDaysShort)
{
    // The name uses the short range form, with the year once at its end.
    EXPECT_EQ(ActivityReport::proposedFileName({2025, 2, 25}, {2025, 3, 3}, QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QString::fromUtf8("Peeklid Report – Tue 25 Feb – Mon 3 Mar 2025.pdf"));
}

} // namespace
