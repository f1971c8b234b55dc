/*
 * Draws grouped bar charts and words the note about the busiest hours. bars() takes its axis from
 * scale(), which gets the grid step from niceStep(), then draws legend, grid, bars and labels
 * downwards from the layout's cursor and leaves the cursor below them. hourNote() draws nothing
 * and only returns text. Entries are matched to labels, and in the note to hours, by their index.
 */
#include "activity/report/ReportChart.h"

#include "activity/report/ReportLayout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double axisWidth = 26;

// The hours with a positive count, largest first, ties in hour order, at most three.
QList<int> topHours(const QList<ReportChart::Entry>& hours, std::int64_t ReportChart::Entry::*count)
{
    // Indices are sorted rather than entries, because the index is the hour. With 5 people at 9, 8
    // at 10 and 5 at 14, the order is 10, 9, 14: the stable sort keeps equal counts in hour order.
    QList<int> order;
    for (int h = 0; h < hours.size(); ++h)
        if (hours[h].*count > 0)
            order << h;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return hours[a].*count > hours[b].*count; });
    return order.mid(0, 3);
}

// The modulo makes the last hour read 23:00–00:00.
QString span(int hour) { return QString::asprintf("%02d:00–%02d:00", hour, (hour + 1) % 24); }
}

// The first row whose limit lies above `n` gives the step, so 47 gets 10 and exactly 60 gets 20.
// The rows must stay in rising order. Every result leads to at most six steps on the axis.
std::int64_t ReportChart::niceStep(std::int64_t n)
{
    static constexpr std::int64_t table[][2] = {{6, 1},     {12, 2},     {30, 5},     {60, 10},    {120, 20},
                                                {150, 25},  {300, 50},   {600, 100},  {1200, 200}, {1500, 250},
                                                {3000, 500}, {6000, 1000}};
    for (const auto& row : table)
        if (n < row[0])
            return row[1];
    // From 6000 on the step is a fifth of the value, so it is no longer a round number: 7000 gives
    // 1400.
    return n / 5;
}

ReportChart::Scale ReportChart::scale(const QList<Entry>& entries)
{
    // Starting at 1 keeps the axis top above zero even without entries, and bars() divides by it.
    std::int64_t largest = 1;
    for (const Entry& e : entries)
        largest = std::max({largest, e.people, e.passing, e.lookers});
    const std::int64_t step = niceStep(largest);
    // Round up to whole steps without overflowing near the top of the range.
    const std::int64_t steps = largest / step + (largest % step != 0 ? 1 : 0);
    // A largest value of 47 with step 10 needs 5 steps, so the top is 50. If the product would not
    // fit, the largest value itself becomes the top.
    const std::int64_t top = steps > INT64_MAX / step ? largest : steps * step;
    return {step, top};
}

double ReportChart::barWidth(qsizetype count)
{
    // A slot of 20 points gives bars of 7.2; the pair and the 1 point gap between them then take
    // 15.4.
    const double slot = (ReportLayout::contentWidth - axisWidth) / double(std::max<qsizetype>(count, 1));
    return std::clamp(0.36 * slot, 2.0, 14.0);
}

void ReportChart::bars(ReportLayout& layout, const QList<Entry>& entries, const QStringList& labels, double height)
{
    // The 46 covers the 18 points of the legend and the 24 left under the plot, with 4 to spare.
    if (layout.cursor + height + 46 > ReportLayout::bottomLimit)
        layout.startPage(false);
    legend(layout, layout.cursor);
    layout.cursor += 18;
    const double top = layout.cursor;
    const double bottom = top + height;

    const Scale axis = scale(entries);
    // With a height of 120 and a top of 50, one person is 2.4 points tall.
    const double perUnit = height / double(axis.top);
    const auto yOf = [&](double v) { return bottom - v * perUnit; };

    const double x0 = ReportLayout::margin + axisWidth;
    const double plotWidth = ReportLayout::contentWidth - axisWidth;
    for (std::int64_t k = 0; k <= axis.top / axis.step; ++k) {
        const std::int64_t v = k * axis.step;
        const double y = yOf(double(v));
        layout.fill(QRectF(x0, y, plotWidth, 0.5), ReportLayout::line);
        // The box ends 4 points left of the plot, so right-aligned numbers keep clear of the grid
        // lines.
        layout.textIn(QString::number(v), QRectF(ReportLayout::margin - 4, y - 6, axisWidth, 12), 7.5,
                      ReportLayout::Weight::regular, ReportLayout::soft, Qt::AlignRight);
    }

    const qsizetype n = entries.size();
    if (n > 0) {
        const double slot = plotWidth / double(n);
        const double b = barWidth(n);
        for (qsizetype i = 0; i < n; ++i) {
            const Entry& e = entries[i];
            const double cx = x0 + double(i) * slot + slot / 2;
            if (e.people > 0)
                layout.fill(QRectF(cx - 0.5 - b, yOf(double(e.people)), b, double(e.people) * perUnit),
                            ReportLayout::people);
            // Same place and width as the people bar, and drawn after it so that it lies on top.
            if (e.passing > 0)
                layout.fill(QRectF(cx - 0.5 - b, yOf(double(e.passing)), b, double(e.passing) * perUnit),
                            ReportLayout::walked);
            if (e.lookers > 0)
                layout.fill(QRectF(cx + 0.5, yOf(double(e.lookers)), b, double(e.lookers) * perUnit),
                            ReportLayout::looked);
            // value() returns an empty string past the end of the list, so fewer labels than
            // entries are allowed. A label may spread over two slots, which leaves room for text
            // when its neighbours are blank.
            const QString label = labels.value(i);
            if (!label.isEmpty())
                layout.textIn(label, QRectF(cx - slot, bottom + 4, 2 * slot, 12), 7.5, ReportLayout::Weight::regular,
                              ReportLayout::soft, Qt::AlignHCenter);
        }
    }
    layout.cursor = bottom + 24;
}

void ReportChart::legend(ReportLayout& layout, double y)
{
    const struct {
        const char* text;
        QColor color;
    } keys[] = {{"people seen", ReportLayout::people}, {"walked past", ReportLayout::walked},
                {"looked", ReportLayout::looked}};
    double x = ReportLayout::margin;
    for (const auto& key : keys) {
        const QString text = QString::fromLatin1(key.text);
        layout.fill(QRectF(x, y + 2, 9, 9), key.color);
        layout.textAt(text, x + 13, y, 8.5, ReportLayout::Weight::regular, ReportLayout::soft);
        // Each key takes its 9 point square, a 4 point gap, the measured text and 16 points before
        // the next one.
        x += 13 + layout.textWidth(text, 8.5, ReportLayout::Weight::regular) + 16;
    }
}

QString ReportChart::hourNote(const QList<Entry>& hours)
{
    QStringList parts;
    // Adds one sentence for the chosen count, or nothing when no hour has any, so the note can
    // hold either sentence alone.
    const auto part = [&](const QString& title, std::int64_t Entry::*count, const QString& suffix) {
        const QList<int> top = topHours(hours, count);
        if (top.isEmpty())
            return;
        QStringList items;
        for (int h : top)
            items << span(h) + suffix.arg(hours[h].*count);
        parts << title + items.join(QStringLiteral(", ")) + QLatin1Char('.');
    };
    part(QStringLiteral("Busiest: "), &Entry::people, QStringLiteral(" (%1 people)"));
    part(QStringLiteral("Most looks: "), &Entry::lookers, QStringLiteral(" (%1)"));
    return parts.join(QLatin1Char(' '));
}
