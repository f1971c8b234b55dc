#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class ReportLayout;

// The report's bar charts: one group per entry, people seen with those who
// walked past over them on the left, lookers on the right, over a grid.
class ReportChart {
public:
    struct Entry {
        std::int64_t people = 0;
        std::int64_t passing = 0;
        std::int64_t lookers = 0;
    };

    // The value axis: grid lines every `step` from 0 up to `top`.
    struct Scale {
        std::int64_t step;
        std::int64_t top;
    };

    // The grid step for an axis that must reach `n`.
    static std::int64_t niceStep(std::int64_t n);
    // The axis for the entries: the tallest bar decides it (people, walked past
    // or lookers), at least 1.
    static Scale scale(const QList<Entry>& entries);
    // The width of each bar when `count` groups share the plot.
    static double barWidth(qsizetype count);

    // Draws the legend, the grid and the bars at the layout's cursor, `height`
    // points tall, moving to a new page first when it does not fit.
    static void bars(ReportLayout& layout, const QList<Entry>& entries, const QStringList& labels, double height);
    // The colour keys, side by side at `y`.
    static void legend(ReportLayout& layout, double y);

    // The note under the hour chart, from 24 hourly entries: the busiest hours
    // and those with most lookers; empty when nobody was seen.
    static QString hourNote(const QList<Entry>& hours);
};
