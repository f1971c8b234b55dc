/*
 * Builds the whole report from one Content: a summary, charts by hour and by day, tables by day
 * and by weekday, and a closing explanation. draw() sets the order, and the layout places each
 * part after the one before. Days without a record stay in the calendar list, so charts and tables
 * show them as gaps, while recorded() leaves them out before sum() adds up the totals. Sums of
 * counts saturate instead of overflowing, since stored values can be extreme.
 */
#include "activity/report/ReportDocument.h"

#include "activity/report/ActivityReport.h"
#include "activity/report/ReportChart.h"
#include "activity/report/ReportTable.h"
#include "activity/Saturating.h"

#include <algorithm>
#include <cmath>

namespace {
using Saturating::add;

// All four gesture kinds count here, covers included, even where the card leaves covers out of its
// list.
std::int64_t gestures(const Activity::Day& d) { return add(add(d.winks, d.palms), add(d.fists, d.covers)); }

QString counted(std::int64_t n, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

// `days` must not be zero; weekdayRows() skips weekdays without watched days before calling this.
QString perDay(std::int64_t total, qsizetype days) { return QString::asprintf("%.1f", double(total) / double(days)); }

ReportChart::Entry entry(const Activity::Hour& h) { return {h.people, h.passing, h.lookers}; }
ReportChart::Entry entry(const Activity::Day& d) { return {d.people, d.passing, d.lookers}; }

const QString dayFormat = QStringLiteral("ddd d MMM yyyy");
}

// The header text is built from content_, because the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so content_ has to be declared
// before layout_.
ReportDocument::ReportDocument(PdfPages& pages, Content content)
    : content_(std::move(content)),
      layout_(pages, [&] {
          const QLocale& l = content_.locale;
          QString made = QStringLiteral("Made ") + l.toString(content_.made.date(), QLocale::LongFormat) +
                         QLatin1Char(' ') + l.toString(content_.made.time(), QLocale::ShortFormat);
          if (!content_.computer.isEmpty())
              made += QStringLiteral(" on ") + content_.computer;
          return ReportLayout::Header{ReportPeriodInfo::title(content_.period),
                                      ActivityReport::rangeText(content_.first, content_.last, false, l), made};
      }())
{
}

// Less than one second of watching counts as none, so a day can have a record and still be listed
// as not watching.
bool ReportDocument::watched(const Activity::Day& day) { return day.watched >= 1; }

// Adds days into one record of the same type, so cards(), hourChart() and countColumns() can treat
// a total like a single day. An empty list gives zeros and no nearest look.
Activity::Day ReportDocument::sum(const QList<Activity::Day>& days)
{
    Activity::Day t{};
    t.date = QStringLiteral("total");
    // All 24 hours exist from the start, so the hour chart has its full width whatever the days
    // hold.
    t.hours.assign(24, Activity::Hour{});
    for (const Activity::Day& d : days) {
        t.watched = add(t.watched, d.watched);
        t.atDesk = add(t.atDesk, d.atDesk);
        t.blurredForLooks = add(t.blurredForLooks, d.blurredForLooks);
        t.people = add(t.people, d.people);
        t.passing = add(t.passing, d.passing);
        t.lookers = add(t.lookers, d.lookers);
        t.looks = add(t.looks, d.looks);
        t.winks = add(t.winks, d.winks);
        t.palms = add(t.palms, d.palms);
        t.fists = add(t.fists, d.fists);
        t.covers = add(t.covers, d.covers);
        // The longest look is a maximum, not a sum.
        t.longestLook = std::max(t.longestLook, d.longestLook);
        // A day without a nearest look is passed over rather than read as zero metres, which would
        // win every comparison.
        if (d.nearestLook && (!t.nearestLook || *d.nearestLook < *t.nearestLook))
            t.nearestLook = d.nearestLook;
        // A day read with more or fewer hour records adds what it has.
        const std::size_t n = std::min<std::size_t>(24, d.hours.size());
        for (std::size_t h = 0; h < n; ++h) {
            Activity::Hour& to = t.hours[h];
            const Activity::Hour& from = d.hours[h];
            to.people = add(to.people, from.people);
            to.passing = add(to.passing, from.passing);
            to.lookers = add(to.lookers, from.lookers);
            to.looks = add(to.looks, from.looks);
        }
    }
    return t;
}

QList<ReportLayout::Card> ReportDocument::cards(const Activity::Day& t)
{
    const QString dash = QStringLiteral("–");
    // 3 lookers among 12 people give "25% of people seen". With nobody seen there is no share to
    // state, and the division by zero is avoided.
    const QString share =
        t.people >= 1 ? QString::asprintf("%.0f%% of people seen", double(t.lookers) / double(t.people) * 100)
                      : QString();
    // Written as a negation so that NaN also ends up as a dash. Short looks keep a decimal, so
    // 4.26 seconds reads "4.3 s"; from 10 seconds on the shared duration text is used, and 75
    // seconds reads "1 min".
    const QString longest = !(t.longestLook > 0) ? dash
                            : t.longestLook < 10 ? QString::asprintf("%.1f s", t.longestLook)
                                                 : ActivityReport::duration(t.longestLook);
    const QString nearest = t.nearestLook ? QString::asprintf("%.1f m", *t.nearestLook) : dash;
    QString kinds = counted(t.winks, "wink") + QStringLiteral(" · ") + counted(t.palms, "palm") +
                    QStringLiteral(" · ") + counted(t.fists, "fist");
    // Covers are named only when there were some; the other three kinds are listed even at zero.
    if (t.covers >= 1)
        kinds += QStringLiteral(" · ") + counted(t.covers, "cover");
    return {
        {QString::number(t.people), QStringLiteral("people seen"), QStringLiteral("others in the camera's view")},
        {QString::number(t.passing), QStringLiteral("walked past"), QStringLiteral("on the move most of the time")},
        {QString::number(t.lookers), QStringLiteral("looked at screens"), share},
        {QString::number(t.looks), QStringLiteral("blurs for a look"), QStringLiteral("every screen, at once")},
        {ActivityReport::duration(t.blurredForLooks), QStringLiteral("blurred for looks"), QStringLiteral("in all")},
        {longest, QStringLiteral("longest look"), QStringLiteral("one blur, start to end")},
        {nearest, QStringLiteral("nearest looker"), QStringLiteral("from the camera")},
        {QString::number(gestures(t)), QStringLiteral("gestures"), kinds},
    };
}

QList<Activity::Day> ReportDocument::recorded() const
{
    QList<Activity::Day> out;
    for (const CalendarDay& c : content_.days)
        if (c.day)
            out << *c.day;
    return out;
}

void ReportDocument::draw()
{
    const QList<Activity::Day> days = recorded();
    const Activity::Day total = sum(days);
    // `n` counts calendar days, recorded or not, and decides which sections appear; `days` holds
    // only the recorded ones.
    const qsizetype n = content_.days.size();

    layout_.startPage(true);
    layout_.heading(QStringLiteral("Summary"), 60);
    // The total is tested as well, because records may exist with hardly any watching in them. The
    // charts and tables are then left out, but the closing explanation is still drawn.
    if (days.isEmpty() || !watched(total)) {
        layout_.paragraph(QStringLiteral("Nothing was recorded in this period: Blur When Someone Looks wasn't on "
                                         "(the camera wasn't watching)."),
                          10.5, ReportLayout::ink);
    } else {
        layout_.grid(cards(total));
        // Counts days with at least a second of watching, which can be fewer than the recorded
        // days.
        const auto watchedDays = std::count_if(days.begin(), days.end(), watched);
        layout_.paragraph(QStringLiteral("Watched for ") + ActivityReport::duration(total.watched) +
                              QStringLiteral(" over ") + counted(watchedDays, "day") +
                              QStringLiteral("; you were at the computer for ") +
                              ActivityReport::duration(total.atDesk) + QLatin1Char('.'),
                          9.5, ReportLayout::soft);

        layout_.heading(QStringLiteral("By hour of the day"), 60);
        hourChart(total);
        // For a single day this chart would be one lone group repeating the summary.
        if (n > 1) {
            layout_.heading(QStringLiteral("Day by day"), 60);
            dayChart();
        }
        // The 2 allows for the header and total rows: 7 days give 9 × 17 + 12 = 165. From 10 days
        // on the figure stays at 12 × 17 + 12 = 216, however long the table gets.
        layout_.heading(n < 2 ? QStringLiteral("The day") : QStringLiteral("Every day"),
                        double(std::min<qsizetype>(n + 2, 12)) * 17 + 12);
        dayTable();
        // Seven days in a row are the fewest that contain every weekday.
        if (n >= 7) {
            layout_.heading(QStringLiteral("By day of the week"), 148);
            weekdayTable();
        }
    }
    layout_.heading(QStringLiteral("About these numbers"), 60);
    layout_.paragraph(
        QStringLiteral("Peeklid counts what its camera sees and keeps numbers only; no picture is ever stored or "
                       "sent. A person is counted once while they stay in view; someone who leaves and comes back "
                       "later is counted again. “Walked past” means on the move most of the time they were in view. "
                       "“Looked” means they looked at one of your screens long enough for Peeklid to blur them. "
                       "You, at your desk or recognised elsewhere, are never counted."),
        9, ReportLayout::soft);
}

void ReportDocument::hourChart(const Activity::Day& total)
{
    QList<ReportChart::Entry> entries;
    QStringList labels;
    for (std::size_t h = 0; h < total.hours.size(); ++h) {
        entries << entry(total.hours[h]);
        // Every third hour is named, from 00:00 to 21:00. The others get an empty label, not a
        // missing one, so that labels and entries keep the same index.
        labels << (h % 3 == 0 ? QString::asprintf("%02d:00", int(h)) : QString());
    }
    ReportChart::bars(layout_, entries, labels, 120);
    const QString note = ReportChart::hourNote(entries);
    if (!note.isEmpty())
        layout_.paragraph(note, 9.5, ReportLayout::soft);
}

QStringList ReportDocument::dayLabels() const
{
    const qsizetype n = content_.days.size();
    const QString format = n < 11 ? QStringLiteral("ddd d") : QStringLiteral("d");
    // Thins the labels of long periods: 30 days are labelled every second day, which makes 15
    // labels. From 32 days on the division rounds up, so 40 days give a step of 3 and there are at
    // most 15 labels.
    const qsizetype step = n < 15 ? 1 : n < 32 ? 2 : (n + 14) / 15;
    QStringList labels;
    for (qsizetype i = 0; i < n; ++i)
        labels << (i % step == 0 ? content_.locale.toString(content_.days[i].date, format) : QString());
    return labels;
}

void ReportDocument::dayChart()
{
    QList<ReportChart::Entry> entries;
    // A day without a record adds an empty group, which keeps each later day above its own label
    // from dayLabels().
    for (const CalendarDay& c : content_.days)
        entries << (c.day ? entry(*c.day) : ReportChart::Entry{});
    ReportChart::bars(layout_, entries, dayLabels(), 120);
}

// Seven cells, in the order of the day table's columns after the date. Day rows and the total row
// both use them, so a new column has to be added here, in the "not watching" row and in
// dayTable().
QStringList ReportDocument::countColumns(const Activity::Day& d) const
{
    return {ActivityReport::duration(d.watched), QString::number(d.people),
            QString::number(d.passing),          QString::number(d.lookers),
            QString::number(d.looks),            ActivityReport::duration(d.blurredForLooks),
            QString::number(gestures(d))};
}

// `shade` gets one flag for each row, in step with the rows; days that were not watched are marked
// true.
QList<QStringList> ReportDocument::dayRows(QList<bool>* shade) const
{
    QList<QStringList> rows;
    for (const CalendarDay& c : content_.days) {
        const QString date = content_.locale.toString(c.date, dayFormat);
        const bool on = c.day && watched(*c.day);
        // The empty cells bring this row to eight, the same as a watched day.
        rows << (on ? QStringList{date} + countColumns(*c.day)
                    : QStringList{date, QStringLiteral("not watching"), {}, {}, {}, {}, {}, {}});
        *shade << !on;
    }
    // With one day the total would only repeat the row above it.
    if (content_.days.size() >= 2) {
        rows << QStringList{QStringLiteral("Total")} + countColumns(sum(recorded()));
        *shade << false;
    }
    return rows;
}

void ReportDocument::dayTable()
{
    QList<bool> shade;
    // This call fills `shade`, so it must come before the table is drawn.
    const QList<QStringList> rows = dayRows(&shade);
    ReportTable::draw(layout_, {"Day", "Watched", "People", "Walked past", "Looked", "Blurs", "Blurred", "Gestures"},
                      rows, {2.1, 1.2, 0.9, 1.1, 0.9, 0.8, 1.1, 1.0}, shade);
}

// Averages are taken over watched days only, so days when the camera was off don't pull them down.
// Two watched Mondays with 5 and 8 people give 13 / 2, shown as 6.5.
QList<QStringList> ReportDocument::weekdayRows() const
{
    QList<QStringList> rows;
    // Qt numbers Monday to Sunday as 1 to 7, the same as dayOfWeek(), so the rows start on Monday
    // in every locale.
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday) {
        QList<Activity::Day> on;
        for (const CalendarDay& c : content_.days)
            if (c.date.dayOfWeek() == weekday && c.day && watched(*c.day))
                on << *c.day;
        const QString name = content_.locale.dayName(weekday, QLocale::LongFormat);
        // A weekday never watched keeps its row, with a dash for the number of days.
        if (on.isEmpty()) {
            rows << QStringList{name, QStringLiteral("–"), {}, {}, {}, {}};
            continue;
        }
        const Activity::Day t = sum(on);
        rows << QStringList{name,
                            QString::number(on.size()),
                            perDay(t.people, on.size()),
                            perDay(t.passing, on.size()),
                            perDay(t.lookers, on.size()),
                            perDay(t.looks, on.size())};
    }
    return rows;
}

void ReportDocument::weekdayTable()
{
    // Six titles and six widths match the six cells weekdayRows() puts in each row.
    ReportTable::draw(layout_,
                      {"Weekday", "Days watched", "People a day", "Walked past a day", "Looked a day", "Blurs a day"},
                      weekdayRows(), {1.6, 1.1, 1.1, 1.4, 1.1, 1.0}, {});
}
