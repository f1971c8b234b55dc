#pragma once

#include "activity/report/PdfPages.h"
#include "activity/report/ReportLayout.h"

#include <QBuffer>

#include <algorithm>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A report layout drawing into memory, with every text it draws recorded.
struct ReportPages {
    ReportPages()
    {
        buffer.open(QIODevice::WriteOnly);
        layout.trace(&drawn);
    }

    // The texts drawn on one page, in drawing order.
    QStringList texts(int page) const
    {
        QStringList out;
        for (const auto& d : drawn)
            if (d.page == page)
                out << d.text;
        return out;
    }
    qsizetype count(const QString& text) const
    {
        return std::count_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.text == text; });
    }

    QBuffer buffer;
    PdfPages pages{&buffer};
    ReportLayout layout{pages, {"Last 7 Days", "Tuesday 25 February – Monday 3 March 2025", "Made today"}};
    std::vector<ReportLayout::Drawn> drawn;
};
