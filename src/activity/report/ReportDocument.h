#pragma once

#include "activity/Activity.h"
#include "activity/report/ReportLayout.h"
#include "activity/report/ReportPeriod.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>
#include <vector>

class PdfPages;

// The whole report for one period, drawn top to bottom: header, summary cards,
// the hour and day charts, the day and weekday tables and the closing note.
class ReportDocument {
public:
    // One calendar day of the period, with its record when one exists.
    struct CalendarDay {
        QDate date;
        std::optional<Activity::Day> day;
    };

    struct Content {
        ReportPeriod period = ReportPeriod::today;
        QDate first;
        QDate last;
        QList<CalendarDay> days; // every day from first to last, in order
        QDateTime made;
        QString computer; // the computer's name; may be empty
        QLocale locale;
    };

    ReportDocument(PdfPages& pages, Content content);

    void draw();
    // Records every text drawn from now on.
    void trace(std::vector<ReportLayout::Drawn>* drawn) { layout_.trace(drawn); }

    // The total of the days: sums, the longest and nearest look, 24 summed hours.
    static Activity::Day sum(const QList<Activity::Day>& days);
    // The eight summary cards for the period's total.
    static QList<ReportLayout::Card> cards(const Activity::Day& total);
    // At least a second of watching: the day counts as watched.
    static bool watched(const Activity::Day& day);

    // The rows of the day table and which are shaded (days not watched).
    QList<QStringList> dayRows(QList<bool>* shade) const;
    QList<QStringList> weekdayRows() const;
    QStringList dayLabels() const;

private:
    QList<Activity::Day> recorded() const;
    QStringList countColumns(const Activity::Day& day) const;

    void hourChart(const Activity::Day& total);
    void dayChart();
    void dayTable();
    void weekdayTable();

    Content content_;
    ReportLayout layout_;
};
