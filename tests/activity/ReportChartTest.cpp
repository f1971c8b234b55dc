/*
 * Checks the chart's arithmetic and what it draws. The step, scale, bar width and hour note are
 * tested as plain functions of their input, while the drawing tests start a page on a ReportPages
 * layout, call bars and read back the recorded texts. They also look at the layout's cursor and
 * page, which bars moves on past the chart.
 */
#include "activity/report/ReportChart.h"

#include "ReportPages.h"

#include <gtest/gtest.h>

namespace {

using Entry = ReportChart::Entry;

TEST(ReportChart, NiceStep)
{
    // Pairs such as 5 and 6, 11 and 12 or 29 and 30 stand on either side of a change of step.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1},    {5, 1},     {6, 2},       {11, 2},      {12, 5},       {29, 5},       {30, 10},
        {59, 10},  {60, 20},   {119, 20},    {120, 25},    {149, 25},     {150, 50},     {599, 100},
        {600, 200}, {1499, 250}, {1500, 500}, {3000, 1000}, {5999, 1000}, {6000, 1200}, {7001, 1400}};
    for (const auto& [n, step] : cases)
        EXPECT_EQ(ReportChart::niceStep(n), step) << n;
}

TEST(ReportChart, ScaleReachesTheTallestBar)
{
    EXPECT_EQ(ReportChart::scale({Entry{7, 0, 2}}).top, 8);
    EXPECT_EQ(ReportChart::scale({Entry{7, 0, 2}}).step, 2);
    // Walked past can exceed people seen (a hand-edited file, a correction): its
    // bar still ends inside the plot.
    EXPECT_EQ(ReportChart::scale({Entry{3, 50, 1}}).top, 50);
    EXPECT_EQ(ReportChart::scale({}).top, 1);
    // Rounding up to a multiple of the step could overflow here; the top has to stop at the
    // largest value.
    EXPECT_EQ(ReportChart::scale({Entry{INT64_MAX, 0, 0}}).top, INT64_MAX);
}

TEST(ReportChart, BarWidths)
{
    EXPECT_NEAR(ReportChart::barWidth(24), 0.36 * (503.28 - 26) / 24, 1e-9);
    EXPECT_NEAR(ReportChart::barWidth(24), 7.16, 0.01);
    // The 0.36 share would be about 172 for one bar and 0.47 for 365, so the width is held between
    // 2 and 14.
    EXPECT_EQ(ReportChart::barWidth(1), 14);
    EXPECT_EQ(ReportChart::barWidth(365), 2);
}

TEST(ReportChart, GridLabelsAndBarLabels)
{
    ReportPages p;
    p.layout.startPage(true);
    const double top = p.layout.cursor;
    ReportChart::bars(p.layout, {Entry{7, 3, 1}, Entry{0, 0, 0}, Entry{-4, 0, 0}}, {"Mon", "", "Wed"}, 120);
    // The first five texts were on the page before the chart. The -4 leaves the scale at 0 to 8,
    // and the empty label draws no text.
    EXPECT_EQ(p.texts(1).mid(5), (QStringList{"people seen", "walked past", "looked", "0", "2", "4", "6", "8",
                                               "Mon", "Wed"}));
    EXPECT_DOUBLE_EQ(p.layout.cursor, top + 18 + 120 + 24);
}

TEST(ReportChart, NoRoomMovesTheChartToANewPage)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 640; // 640 + 120 + 46 is past the bottom limit
    ReportChart::bars(p.layout, {Entry{1, 0, 0}}, {""}, 120);
    EXPECT_EQ(p.layout.page(), 2);
    EXPECT_TRUE(p.texts(2).contains("people seen"));
}

QList<Entry> hours(std::initializer_list<std::pair<int, Entry>> set)
{
    QList<Entry> out(24);
    for (const auto& [h, e] : set)
        out[h] = e;
    return out;
}

struct NoteCase {
    const char* name;
    QList<Entry> hours;
    const char* note;
};

class HourNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(HourNote, Reads) { EXPECT_EQ(ReportChart::hourNote(GetParam().hours), QString::fromUtf8(GetParam().note)); }

// Hours rank by count, the earlier first on a tie, and at most three are named: 09:00 comes before
// 14:00 at 3 people each, although it is listed after it.
INSTANTIATE_TEST_SUITE_P(
    Table, HourNote,
    ::testing::Values(
        NoteCase{"nobody", hours({}), ""},
        NoteCase{"tiesInHourOrder", hours({{10, {5, 0, 0}}, {14, {3, 0, 0}}, {9, {3, 0, 0}}}),
                 "Busiest: 10:00–11:00 (5 people), 09:00–10:00 (3 people), 14:00–15:00 (3 people)."},
        NoteCase{"atMostThree", hours({{1, {1, 0, 0}}, {2, {2, 0, 0}}, {3, {3, 0, 0}}, {4, {4, 0, 0}}}),
                 "Busiest: 04:00–05:00 (4 people), 03:00–04:00 (3 people), 02:00–03:00 (2 people)."},
        NoteCase{"lastHourWraps", hours({{23, {2, 0, 1}}}),
                 "Busiest: 23:00–00:00 (2 people). Most looks: 23:00–00:00 (1)."},
        NoteCase{"looksRankedByLookers", hours({{8, {9, 0, 1}}, {12, {2, 0, 2}}}),
                 "Busiest: 08:00–09:00 (9 people), 12:00–13:00 (2 people). Most looks: 12:00–13:00 (2), "
                 "08:00–09:00 (1)."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
