/*
 * Splits the content width into columns by weight, then draws rows downwards from the layout's
 * cursor, starting pages as they fill. The column positions are worked out once and reused for the
 * rows and the repeated headers, so columns line up across pages. The cursor is left just below
 * the table, ready for the next block.
 */
#include "activity/report/ReportTable.h"

#include "activity/report/PdfPages.h"
#include "activity/report/ReportLayout.h"

#include <numeric>

namespace {
struct Columns {
    QList<double> x;
    QList<double> width;
};

Columns columns(const QList<double>& weights)
{
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    Columns c;
    double x = ReportLayout::margin;
    for (double w : weights) {
        // Weights 2, 1, 1 give a half and two quarters; a zero total gives zero widths instead of
        // a division by zero.
        const double width = total > 0 ? w / total * ReportLayout::contentWidth : 0;
        c.x << x;
        c.width << width;
        x += width;
    }
    return c;
}

void cells(ReportLayout& layout, const Columns& c, const QStringList& texts, ReportLayout::Weight weight,
           const QColor& color)
{
    // Stops at the shorter list, so surplus texts are dropped and a short row leaves its last
    // columns blank.
    for (qsizetype i = 0; i < c.x.size() && i < texts.size(); ++i) {
        const QRectF rect(i == 0 ? c.x[i] + 2 : c.x[i], layout.cursor + 3, c.width[i] - 4, ReportTable::rowHeight);
        // A cell stays on its one line: a text wider than its column is drawn
        // smaller rather than wrapping over the row below.
        const double size = layout.fittingSize(texts[i], rect.width(), 8.8, weight);
        layout.textIn(texts[i], rect, size, weight, color, i == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
}

void headerRow(ReportLayout& layout, const Columns& c, const QStringList& headers)
{
    cells(layout, c, headers, ReportLayout::Weight::semibold, ReportLayout::ink);
    layout.cursor += ReportTable::rowHeight;
    layout.fill(QRectF(ReportLayout::margin, layout.cursor, ReportLayout::contentWidth, 0.7), ReportLayout::line);
}
}

void ReportTable::draw(ReportLayout& layout, const QStringList& headers, const QList<QStringList>& rows,
                       const QList<double>& weights, const QList<bool>& shade)
{
    const Columns c = columns(weights);
    // Counts the header as a row: 30 rows need 31 × 17 = 527 points.
    const double height = double(rows.size() + 1) * rowHeight;
    // Keep a table whole when a fresh page can hold it.
    if (ReportLayout::bottomLimit < layout.cursor + height + 12 &&
        height + 12 < PdfPages::height - 2 * ReportLayout::margin - 60)
        layout.startPage(false);
    // Three rows of 17: a header is not left at the foot of a page without room for two rows
    // beneath it.
    if (ReportLayout::bottomLimit < layout.cursor + 51)
        layout.startPage(false);

    headerRow(layout, c, headers);
    for (qsizetype j = 0; j < rows.size(); ++j) {
        if (layout.cursor + rowHeight > ReportLayout::bottomLimit) {
            layout.startPage(false);
            headerRow(layout, c, headers);
        }
        if (j % 2 == 1)
            layout.fill(QRectF(ReportLayout::margin, layout.cursor, ReportLayout::contentWidth, rowHeight),
                        ReportLayout::card);
        const QStringList& row = rows[j];
        // Matched on the exact word in the first cell, so changing that label where the rows are
        // made would lose the heavier weight.
        const auto weight = !row.isEmpty() && row.first() == QStringLiteral("Total") ? ReportLayout::Weight::semibold
                                                                                     : ReportLayout::Weight::regular;
        cells(layout, c, row, weight, shade.value(j, false) ? ReportLayout::soft : ReportLayout::ink);
        layout.cursor += rowHeight;
    }
    layout.fill(QRectF(ReportLayout::margin, layout.cursor, ReportLayout::contentWidth, 0.7), ReportLayout::line);
    layout.cursor += 10;
}
