#pragma once

#include <QList>
#include <QStringList>

class ReportLayout;

// A table across the content width: a header row, rows with every other one
// banded, rules above and below. A table that fits on a fresh page is not
// split; a longer one continues on new pages under a repeated header row.
class ReportTable {
public:
    static constexpr double rowHeight = 17;

    // `weights` share the content width between the columns; a row whose
    // `shade` flag is set is drawn in the soft colour (missing flags are unset).
    static void draw(ReportLayout& layout, const QStringList& headers, const QList<QStringList>& rows,
                     const QList<double>& weights, const QList<bool>& shade);
};
