/*
 * Checks how ReportTable::draw breaks rows over pages and shares the width among columns. What
 * happens depends on the layout's cursor: a table that would fit on a fresh page moves there
 * whole, while a longer one starts where it stands if the header and two rows fit. The tests place
 * the cursor, draw, and then read back the recorded texts.
 */
#include "activity/report/ReportTable.h"

#include "ReportPages.h"

#include <gtest/gtest.h>

namespace {

const QStringList headers{"Day", "Count"};

// Each row's first text is unique, so counting it shows whether a row was lost or repeated.
QList<QStringList> rows(int n)
{
    QList<QStringList> out;
    for (int i = 0; i < n; ++i)
        out << QStringList{QStringLiteral("row %1").arg(i), QString::number(i)};
    return out;
}

TEST(ReportTable, FitsOnAFreshPageSoMovesWhole)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 700;
    ReportTable::draw(p.layout, headers, rows(10), {2, 1}, {});
    EXPECT_EQ(p.layout.page(), 2);
    EXPECT_EQ(p.count("Day"), 1);
    EXPECT_FALSE(p.texts(1).contains("Day"));
    // Header row, ten rows, the closing rule and its gap.
    EXPECT_DOUBLE_EQ(p.layout.cursor, 46 + 24 + 11 * 17 + 10);
}

TEST(ReportTable, LongTableSplitsUnderRepeatedHeaders)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 700;
    ReportTable::draw(p.layout, headers, rows(50), {2, 1}, {});
    // Page 1 holds the header and four rows, page 2 forty-one; every later page
    // starts with the header row again.
    EXPECT_EQ(p.layout.page(), 3);
    // One header for each page; the 50 rows split into 4, 41 and 5.
    EXPECT_EQ(p.count("Day"), 3);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(p.count(QStringLiteral("row %1").arg(i)), 1) << i;
    const QStringList first = p.texts(1);
    const QStringList second = p.texts(2);
    EXPECT_TRUE(first.contains("row 3"));
    EXPECT_FALSE(first.contains("row 4"));
    // The first two texts on a continuation page are its header and page number, so the table
    // starts at index 2.
    EXPECT_EQ(second.mid(2, 3), (QStringList{"Day", "Count", "row 4"}));
    EXPECT_EQ(p.texts(3).mid(2, 3), (QStringList{"Day", "Count", "row 45"}));
}

TEST(ReportTable, NoRoomForHeaderAndTwoRowsStartsANewPage)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 750; // 750 + 51 is past the bottom limit
    ReportTable::draw(p.layout, headers, rows(60), {2, 1}, {});
    EXPECT_TRUE(p.texts(1).filter("row").isEmpty());
    EXPECT_EQ(p.texts(2).mid(2, 3), (QStringList{"Day", "Count", "row 0"}));
}

TEST(ReportTable, ColumnsShareTheWidthByWeight)
{
    ReportPages p;
    p.layout.startPage(true);
    ReportTable::draw(p.layout, {"A", "B"}, {{"Total", "9"}}, {3, 1}, {});
    const auto at = [&](const QString& text) {
        for (const auto& d : p.drawn)
            if (d.text == text)
                return d.rect;
        // A text that was not drawn gives an empty rectangle, whose zero edges fail the checks
        // below.
        return QRectF();
    };
    EXPECT_DOUBLE_EQ(at("A").left(), 46 + 2);
    EXPECT_DOUBLE_EQ(at("B").left(), 46 + ReportLayout::contentWidth * 0.75);
    EXPECT_DOUBLE_EQ(at("9").right(), 46 + ReportLayout::contentWidth - 4);
}

} // namespace
