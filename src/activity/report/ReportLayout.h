#pragma once

#include "activity/report/PdfPages.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

// Draws the report from top to bottom onto PDF pages: the cursor, the page
// header and footer, headings, paragraphs, the summary cards and the text and
// shape primitives the charts and tables use. A new page starts whenever the
// next block would not fit above the bottom limit.
class ReportLayout {
public:
    static constexpr double margin = 46;
    static constexpr double contentWidth = PdfPages::width - 2 * margin;
    static constexpr double bottomLimit = PdfPages::height - margin;

    static const QColor ink;
    static const QColor soft;
    static const QColor line;
    static const QColor card;
    static const QColor people;
    static const QColor walked;
    static const QColor looked;

    enum class Weight { regular, medium, semibold, bold };

    // What the page headers say.
    struct Header {
        QString title; // the period's title
        QString range; // the period's days, long form
        QString made;  // "Made …" line of the first page
    };

    struct Card {
        QString value;
        QString title;
        QString caption;
    };

    // A text as drawn, for reading the pages back.
    struct Drawn {
        int page;
        QString text;
        QRectF rect;
    };

    ReportLayout(PdfPages& pages, Header header);

    // Where the next block begins, downwards from the page's top edge.
    double cursor = 0;

    int page() const { return pages_.page(); }

    void startPage(bool first);
    // A section heading; starts a new page first unless the heading and `keep`
    // points of what follows fit.
    void heading(const QString& title, double keep);
    // Text wrapped across the content width, moved whole to a new page when it
    // does not fit.
    void paragraph(const QString& text, double size, const QColor& color);
    // The summary cards, four a row.
    void grid(const QList<Card>& cards);

    // One line with its top left at (x, y).
    void textAt(const QString& text, double x, double y, double size, Weight weight, const QColor& color);
    // Text wrapped within the rectangle's width, from its top.
    void textIn(const QString& text, const QRectF& rect, double size, Weight weight, const QColor& color,
                Qt::Alignment alignment = Qt::AlignLeft);
    double textWidth(const QString& text, double size, Weight weight);
    // The size at which the text fits on one line of `width`: `size` when it
    // already does, smaller otherwise (down to half).
    double fittingSize(const QString& text, double width, double size, Weight weight);
    // The height of the text wrapped at `width`.
    double textHeight(const QString& text, double width, double size, Weight weight);
    void fill(const QRectF& rect, const QColor& color);
    void fillRounded(const QRectF& rect, double radius, const QColor& color);

    // Records every text drawn from now on into `drawn`.
    void trace(std::vector<Drawn>* drawn) { trace_ = drawn; }

private:
    QFont font(double size, Weight weight) const;

    PdfPages& pages_;
    Header header_;
    QFont base_;
    std::vector<Drawn>* trace_ = nullptr;
};
