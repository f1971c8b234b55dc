/*
 * Checks the activity report's figures and the text it draws. Document turns a list of day records
 * into a run of consecutive calendar days, builds a ReportDocument over it and has the drawn texts
 * traced into pages.drawn; tests then either call draw and search those texts or ask for the rows
 * and labels directly. Cards and sums are computed from day records alone, without a document.
 * Less than a second of watching counts as not watched, a rule several tests probe with 0.2, 0.5
 * or 0.8 s.
 */
#include "activity/report/ReportDocument.h"

#include "ReportPages.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Day = Activity::Day;

// Fixed so that day and month names do not depend on the machine's locale.
const QLocale english(QLocale::English, QLocale::UnitedKingdom);
// A Monday, so a range of seven days ends on Sunday and weekdays are easy to work out from an
// offset.
const QDate monday{2025, 3, 3};

Day watchedDay(QDate date, double seconds = 3600)
{
    Day d = Day::fresh(date.toString(Qt::ISODate));
    d.watched = seconds;
    return d;
}

// A document over `count` days from Monday 3 March 2025 with the given records.
struct Document {
    Document(int count, QList<Day> records)
    {
        ReportDocument::Content c;
        c.period = ReportPeriod::month;
        c.first = monday;
        c.last = monday.addDays(count - 1);
        c.made = QDateTime(c.last, QTime(9, 30));
        c.computer = "desk";
        c.locale = english;
        // Each date gets an entry, left empty when no record matches. A record outside the range
        // is dropped, and the last of two with the same date wins.
        for (int i = 0; i < count; ++i) {
            const QDate date = monday.addDays(i);
            std::optional<Day> record;
            for (const Day& d : records)
                if (d.date == date.toString(Qt::ISODate))
                    record = d;
            c.days << ReportDocument::CalendarDay{date, record};
        }
        document = std::make_unique<ReportDocument>(pages.pages, c);
        document->trace(&pages.drawn);
    }
    QStringList all() const
    {
        QStringList out;
        for (const auto& d : pages.drawn)
            out << d.text;
        return out;
    }

    // Declared before document, which draws on these pages, so that they are destroyed after it.
    ReportPages pages;
    std::unique_ptr<ReportDocument> document;
};

const QString nothing = QStringLiteral(
    "Nothing was recorded in this period: Blur When Someone Looks wasn't on (the camera wasn't watching).");

class NothingRecorded : public ::testing::TestWithParam<std::optional<double>> {};

TEST_P(NothingRecorded, OnlyHeaderSummaryAndAbout)
{
    QList<Day> records;
    if (GetParam())
        records << watchedDay(monday, *GetParam());
    Document doc(1, records);
    doc.document->draw();
    const QStringList texts = doc.all();
    // The first five texts are the page header. It says 30 days although the range has one, as the
    // title follows the period and not the number of days.
    EXPECT_EQ(texts.mid(0, 7), (QStringList{"Peeklid", "Activity Report", "Last 30 Days · Monday 3 March 2025",
                                            "Made Monday, 3 March 2025 09:30 on desk", "Page 1", "Summary",
                                            nothing}));
    EXPECT_EQ(texts.at(7), "About these numbers");
    EXPECT_EQ(texts.size(), 9);
    EXPECT_EQ(doc.pages.layout.page(), 1);
}

// No record at all, and a record with under a second watched.
INSTANTIATE_TEST_SUITE_P(Cases, NothingRecorded, ::testing::Values(std::nullopt, std::optional<double>(0.8)));

struct CardCase {
    const char* name;
    Day total;
    int card;
    const char* value;
    const char* caption;
};

class Cards : public ::testing::TestWithParam<CardCase> {};

TEST_P(Cards, Read)
{
    const auto& c = GetParam();
    const auto card = ReportDocument::cards(c.total).at(c.card);
    EXPECT_EQ(card.value, QString::fromUtf8(c.value));
    EXPECT_EQ(card.caption, QString::fromUtf8(c.caption));
}

Day with(std::function<void(Day&)> change)
{
    Day d = Day::fresh("total");
    change(d);
    return d;
}

// Values are rounded for display: 4.26 s reads 4.3 s, 75 s reads 1 min, and 1 looker among 3
// people is 33%. Without people there is no share to give, and covers are named only when there
// are some. The saturating case adds the largest value to itself, which must stay at the maximum
// instead of overflowing.
INSTANTIATE_TEST_SUITE_P(
    Table, Cards,
    ::testing::Values(
        CardCase{"lookerShare", with([](Day& d) { d.people = 3, d.lookers = 1; }), 2, "1", "33% of people seen"},
        CardCase{"noShareWithoutPeople", with([](Day& d) { d.lookers = 1; }), 2, "1", ""},
        CardCase{"shortLook", with([](Day& d) { d.longestLook = 4.26; }), 5, "4.3 s", "one blur, start to end"},
        CardCase{"longLook", with([](Day& d) { d.longestLook = 75; }), 5, "1 min", "one blur, start to end"},
        CardCase{"noLook", with([](Day&) {}), 5, "–", "one blur, start to end"},
        CardCase{"nearest", with([](Day& d) { d.nearestLook = 1.26; }), 6, "1.3 m", "from the camera"},
        CardCase{"noNearest", with([](Day&) {}), 6, "–", "from the camera"},
        CardCase{"blurred", with([](Day& d) { d.blurredForLooks = 125; }), 4, "2 min", "in all"},
        CardCase{"gestures", with([](Day& d) { d.winks = 1, d.fists = 2; }), 7, "3", "1 wink · 0 palms · 2 fists"},
        CardCase{"gesturesWithCover", with([](Day& d) { d.winks = 1, d.fists = 2, d.covers = 1; }), 7, "4",
                 "1 wink · 0 palms · 2 fists · 1 cover"},
        CardCase{"gesturesSaturate",
                 with([](Day& d) { d.winks = d.palms = std::numeric_limits<std::int64_t>::max(); }), 7,
                 "9223372036854775807", "9223372036854775807 winks · 9223372036854775807 palms · 0 fists"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportSum, TotalsLongestNearestAndHours)
{
    Day a = watchedDay(monday, 10);
    a.people = 2, a.longestLook = 3.5, a.nearestLook = 2.0;
    a.hours[9].people = 2;
    Day b = watchedDay(monday.addDays(1), 5);
    b.people = 1, b.longestLook = 1.0, b.nearestLook = 1.1;
    b.hours[9].people = 1;
    b.hours[23].lookers = 4;
    Day c = watchedDay(monday.addDays(2), 0);
    c.hours.resize(3); // as read from a hand-edited file
    // Only the hour carries these 7 people, so the total of 3 below shows that day counts are not
    // rebuilt from the hours.
    c.hours[0].people = 7;
    Day d = watchedDay(monday.addDays(3), 0);
    d.hours.resize(30);
    d.hours[29].people = 9; // beyond the day's 24 hours: left out

    // Times and counts add up, while the longest look is the maximum (3.5) and the nearest the
    // minimum (1.1) of the days that have one.
    const Day t = ReportDocument::sum({a, b, c, d});
    EXPECT_EQ(t.date, "total");
    EXPECT_EQ(t.watched, 15);
    EXPECT_EQ(t.people, 3);
    EXPECT_EQ(t.longestLook, 3.5);
    EXPECT_EQ(t.nearestLook, 1.1);
    ASSERT_EQ(t.hours.size(), 24u);
    EXPECT_EQ(t.hours[9].people, 3);
    EXPECT_EQ(t.hours[23].lookers, 4);
    EXPECT_EQ(t.hours[0].people, 7);

    const Day none = ReportDocument::sum({});
    EXPECT_EQ(none.longestLook, 0);
    EXPECT_FALSE(none.nearestLook);
    EXPECT_EQ(none.hours.size(), 24u);
}

TEST(ReportDocument, WatchedLineCountsWatchedDaysOnly)
{
    Day a = watchedDay(monday, 5430);
    a.atDesk = 3600;
    // 5430 s is 1 h 30 min 30 s, shown without the seconds. The second day's 0.5 s is too short to
    // count, so the line says 1 day.
    Document doc(2, {a, watchedDay(monday.addDays(1), 0.5)});
    doc.document->draw();
    EXPECT_TRUE(doc.all().contains("Watched for 1 h 30 min over 1 day; you were at the computer for 1 h 00 min."));
}

TEST(ReportDocument, DayRowsShadeUnwatchedDaysYetTotalTheirCounts)
{
    Day a = watchedDay(monday, 65);
    a.people = 3, a.passing = 1, a.lookers = 1, a.looks = 2, a.blurredForLooks = 6.2, a.winks = 1, a.fists = 2;
    // Tuesday's row stays blank, but its 4 people still reach the Total: 3 + 4 = 7.
    Day b = watchedDay(monday.addDays(1), 0.5);
    b.people = 4;
    Document doc(3, {a, b});
    QList<bool> shade;
    const auto rows = doc.document->dayRows(&shade);
    EXPECT_EQ(rows, (QList<QStringList>{{"Mon 3 Mar 2025", "1 min", "3", "1", "1", "2", "6 s", "3"},
                                        {"Tue 4 Mar 2025", "not watching", "", "", "", "", "", ""},
                                        {"Wed 5 Mar 2025", "not watching", "", "", "", "", "", ""},
                                        {"Total", "1 min", "7", "1", "1", "2", "6 s", "3"}}));
    EXPECT_EQ(shade, (QList<bool>{false, true, true, false}));
}

TEST(ReportDocument, OneDayHasNoTotalRow)
{
    Document doc(1, {watchedDay(monday)});
    QList<bool> shade;
    EXPECT_EQ(doc.document->dayRows(&shade).size(), 1);
}

TEST(ReportDocument, WeekdayRowsMondayFirst)
{
    // Cells are averages over the watched days of a weekday: the Mondays saw 3 and 4 people,
    // giving 7 / 2 = 3.5, and their one looker gives 0.5. Sunday divides by 1 because the second
    // Sunday has no record, and 0.2 s leaves Tuesday unwatched.
    Day mon = watchedDay(monday);
    mon.people = 3;
    Day nextMon = watchedDay(monday.addDays(7));
    nextMon.people = 4, nextMon.lookers = 1;
    Day sun = watchedDay(monday.addDays(6));
    sun.passing = 2;
    Document doc(14, {mon, nextMon, sun, watchedDay(monday.addDays(1), 0.2)});
    EXPECT_EQ(doc.document->weekdayRows(),
              (QList<QStringList>{{"Monday", "2", "3.5", "0.0", "0.5", "0.0"},
                                  {"Tuesday", "–", "", "", "", ""},
                                  {"Wednesday", "–", "", "", "", ""},
                                  {"Thursday", "–", "", "", "", ""},
                                  {"Friday", "–", "", "", "", ""},
                                  {"Saturday", "–", "", "", "", ""},
                                  {"Sunday", "1", "0.0", "2.0", "0.0", "0.0"}}));
}

struct LabelCase {
    int days;
    int step;
    const char* first;
};

class DayLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DayLabels, StepAndFormat)
{
    const auto& c = GetParam();
    Document doc(c.days, {});
    const QStringList labels = doc.document->dayLabels();
    // Skipped days keep an empty label, so index i still belongs to day i. The size is asserted
    // first because the checks below index the list.
    ASSERT_EQ(labels.size(), c.days);
    EXPECT_EQ(labels.first(), c.first);
    for (int i = 0; i < c.days; ++i)
        EXPECT_EQ(labels[i].isEmpty(), i % c.step != 0) << i;
}

// The weekday name is dropped from 11 days on, and the step grows between 14 and 15 days and again
// between 31 and 32.
INSTANTIATE_TEST_SUITE_P(Table, DayLabels,
                         ::testing::Values(LabelCase{7, 1, "Mon 3"}, LabelCase{10, 1, "Mon 3"}, LabelCase{11, 1, "3"},
                                           LabelCase{14, 1, "3"}, LabelCase{15, 2, "3"}, LabelCase{30, 2, "3"},
                                           LabelCase{31, 2, "3"}, LabelCase{32, 3, "3"}, LabelCase{365, 25, "3"}));

struct SectionCase {
    int days;
    QStringList present;
    QStringList absent;
};

class Sections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Sections, ByPeriodLength)
{
    const auto& c = GetParam();
    Day d = watchedDay(monday);
    d.people = 1;
    // Set beside the day's own count because the Busiest line is drawn from the hours.
    d.hours[10].people = 1;
    Document doc(c.days, {d});
    doc.document->draw();
    const QStringList texts = doc.all();
    for (const QString& text : c.present)
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    for (const QString& text : c.absent)
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
}

// One day gets a view of that day alone, two bring in the daily sections and a total, and seven
// are enough for the weekday table.
INSTANTIATE_TEST_SUITE_P(
    Table, Sections,
    ::testing::Values(
        SectionCase{1, {"By hour of the day", "The day", "Busiest: 10:00–11:00 (1 people)."},
                    {"Day by day", "Every day", "By day of the week", "Total"}},
        SectionCase{2, {"Day by day", "Every day", "Total"}, {"The day", "By day of the week"}},
        SectionCase{7, {"Every day", "By day of the week", "Monday", "Sunday", "Mon 3", "Sun 9"}, {}}));

TEST(ReportDocument, LongPeriodRepeatsTheContinuationHeader)
{
    // 50 days from 3 March end on 21 April, the last date in the header expected below.
    Document doc(50, {watchedDay(monday)});
    doc.document->draw();
    const int pages = doc.pages.layout.page();
    // Without a second page the loop would check nothing and pass.
    ASSERT_GE(pages, 2);
    for (int page = 2; page <= pages; ++page) {
        const QStringList texts = doc.pages.texts(page);
        EXPECT_EQ(texts.value(0), "Peeklid · Activity Report · Monday 3 March – Monday 21 April 2025");
        EXPECT_EQ(texts.value(1), QStringLiteral("Page %1").arg(page));
    }
    // Each date must appear exactly once, so no row is lost or drawn twice at a page break.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(doc.pages.count(english.toString(monday.addDays(i), "ddd d MMM yyyy")), 1) << i;
}

} // namespace
