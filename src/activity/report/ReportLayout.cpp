/*
 * Lays report blocks down a PDF page by moving one shared cursor, which the heading, paragraph and
 * card methods test against the bottom limit and advance past what they drew. The text and shape
 * primitives beneath them take absolute positions and neither move the cursor nor start pages.
 * Text is measured with the same font builder and paint device that draw it, which keeps wrapping
 * and fitting in step with the page. startPage(true) has to come first, since the cursor is 0
 * until then.
 */
#include "activity/report/ReportLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

const QColor ReportLayout::ink = QColor::fromRgbF(0.10f, 0.10f, 0.10f);
const QColor ReportLayout::soft = QColor::fromRgbF(0.42f, 0.42f, 0.42f);
const QColor ReportLayout::line = QColor::fromRgbF(0.86f, 0.86f, 0.86f);
const QColor ReportLayout::card = QColor::fromRgbF(0.96f, 0.97f, 0.98f);
const QColor ReportLayout::people = QColor::fromRgbF(0.33f, 0.52f, 0.86f);
const QColor ReportLayout::walked = QColor::fromRgbF(0.62f, 0.74f, 0.93f);
const QColor ReportLayout::looked = QColor::fromRgbF(0.86f, 0.30f, 0.27f);

namespace {
// Room for one line of text drawn at a point; nothing is clipped.
constexpr double unbounded = 10000;
}

// Nothing is drawn here. The pages are held by reference and must outlive the layout, and asking
// for the system font needs a GUI application object.
ReportLayout::ReportLayout(PdfPages& pages, Header header)
    : pages_(pages), header_(std::move(header)), base_(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
}

QFont ReportLayout::font(double size, Weight weight) const
{
    QFont f = base_;
    f.setPointSizeF(size);
    // Without ligatures the PDF's text copies and searches as typed ("fists", not "ﬁsts").
    f.setStyleStrategy(QFont::PreferNoShaping);
    switch (weight) {
    case Weight::regular: f.setWeight(QFont::Normal); break;
    case Weight::medium: f.setWeight(QFont::Medium); break;
    case Weight::semibold: f.setWeight(QFont::DemiBold); break;
    case Weight::bold: f.setWeight(QFont::Bold); break;
    }
    return f;
}

// The new page comes first because painting and the page number both refer to the current page.
// The cursor ends at 136 on the first page (46 + 16 + 34 + 18 + 22) and at 70 on later ones (46 +
// 24).
void ReportLayout::startPage(bool first)
{
    pages_.newPage();
    cursor = margin;
    if (first) {
        textAt(QStringLiteral("Peeklid"), margin, margin, 10, Weight::semibold, soft);
        cursor += 16;
        textAt(QStringLiteral("Activity Report"), margin, cursor, 24, Weight::bold, ink);
        cursor += 34;
        textAt(header_.title + QStringLiteral(" · ") + header_.range, margin, cursor, 12, Weight::medium, ink);
        cursor += 18;
        textAt(header_.made, margin, cursor, 9, Weight::regular, soft);
        cursor += 22;
    } else {
        textAt(QStringLiteral("Peeklid · Activity Report · ") + header_.range, margin, margin, 9, Weight::regular,
               soft);
        cursor += 24;
    }
    textAt(QStringLiteral("Page %1").arg(pages_.page()), margin, PdfPages::height - margin + 14, 8.5,
           Weight::regular, soft);
}

void ReportLayout::heading(const QString& title, double keep)
{
    // The cap is 36 points less than a later page offers below its header, so a large `keep` moves
    // the heading once and then fits. The extra 40 covers the 38 points the heading itself takes:
    // 10 + 20 + 8.
    const double needed = std::min(PdfPages::height - 2 * margin - 60, keep + 40);
    if (cursor + needed > bottomLimit)
        startPage(false);
    cursor += 10;
    textAt(title, margin, cursor, 13, Weight::semibold, ink);
    cursor += 20;
    fill(QRectF(margin, cursor, contentWidth, 0.7), line);
    cursor += 8;
}

void ReportLayout::paragraph(const QString& text, double size, const QColor& color)
{
    const double h = std::ceil(textHeight(text, contentWidth, size, Weight::regular));
    // The move happens at most once: text taller than a whole page is not split and runs past the
    // limit.
    if (bottomLimit < cursor + h + 6)
        startPage(false);
    textIn(text, QRectF(margin, cursor, contentWidth, h + 2), size, Weight::regular, color);
    cursor += h + 8;
}

void ReportLayout::grid(const QList<Card>& cards)
{
    const double c = (contentWidth - 24) * 0.25;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i % 4 == 0) {
            // A row is a 66 point card and a gap of 8. The step comes before the fit test, so a
            // page break replaces it with the new page's cursor. Eight cards on one page take 74 +
            // 78 = 152 points.
            if (i != 0)
                cursor += 74;
            if (bottomLimit < cursor + 74)
                startPage(false);
        }
        const double x = margin + double(i % 4) * (c + 8);
        const double y = cursor;
        fillRounded(QRectF(x, y, c, 66), 6, card);
        // Chosen by position, the third and fourth cards, so reordering the list moves the accent
        // to other values.
        const QColor valueColor = (i == 2 || i == 3) ? looked : ink;
        textIn(cards[i].value, QRectF(x + 9, y + 7, c - 18, 24), 17, Weight::semibold, valueColor);
        textIn(cards[i].title, QRectF(x + 9, y + 31, c - 18, 14), 9, Weight::medium, ink);
        textIn(cards[i].caption, QRectF(x + 9, y + 44, c - 18, 22), 7.5, Weight::regular, soft);
    }
    if (!cards.isEmpty())
        cursor += 78;
}

void ReportLayout::textAt(const QString& text, double x, double y, double size, Weight weight, const QColor& color)
{
    if (text.isEmpty())
        return;
    QPainter& p = pages_.painter();
    p.setFont(font(size, weight));
    p.setPen(color);
    const QRectF rect(x, y, unbounded, unbounded);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    // The traced height is the point size, not the measured line height.
    if (trace_)
        trace_->push_back({pages_.page(), text, QRectF(x, y, textWidth(text, size, weight), size)});
}

void ReportLayout::textIn(const QString& text, const QRectF& rect, double size, Weight weight, const QColor& color,
                          Qt::Alignment alignment)
{
    if (text.isEmpty())
        return;
    QPainter& p = pages_.painter();
    p.setFont(font(size, weight));
    p.setPen(color);
    // Text taller than its rectangle still runs on below it rather than vanishing.
    p.drawText(rect, int(alignment | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip), text);
    if (trace_)
        trace_->push_back({pages_.page(), text, rect});
}

double ReportLayout::textWidth(const QString& text, double size, Weight weight)
{
    return QFontMetricsF(font(size, weight), pages_.device()).horizontalAdvance(text);
}

double ReportLayout::fittingSize(const QString& text, double width, double size, Weight weight)
{
    // Glyph widths do not scale exactly with the size, so shrink until it fits.
    const double smallest = size / 2;
    double wide = textWidth(text, size, weight);
    for (int tries = 0; wide > width && size > smallest && tries < 8; ++tries) {
        // For text 50 wide in a width of 40, 8.8 becomes 8.8 × 40 / 50 × 0.99, about 6.97. The
        // loop gives up at half the size or after eight tries, so the result may still be too
        // wide.
        size = std::max(smallest, size * width / wide * 0.99);
        wide = textWidth(text, size, weight);
    }
    return size;
}

double ReportLayout::textHeight(const QString& text, double width, double size, Weight weight)
{
    const QFontMetricsF metrics(font(size, weight), pages_.device());
    return metrics.boundingRect(QRectF(0, 0, width, unbounded), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

void ReportLayout::fill(const QRectF& rect, const QColor& color) { pages_.painter().fillRect(rect, color); }

void ReportLayout::fillRounded(const QRectF& rect, double radius, const QColor& color)
{
    QPainter& p = pages_.painter();
    // Without this the shape would be outlined with the last text's pen. The pen stays off
    // afterwards, which the text methods allow for by setting their own.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, radius, radius);
    p.setBrush(Qt::NoBrush);
}
