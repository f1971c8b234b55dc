/*
 * Drives ReportLayout into an in-memory PDF and checks where the cursor ends up and which texts
 * land on which page. Each test calls startPage() before drawing, and several then set the cursor
 * by hand to bring the next block close to a page limit. Whether the block stays or moves to page
 * 2 shows in page() and in the texts ReportPages records.
 */
#include "ReportPages.h"

#include <gtest/gtest.h>

namespace {

const QString continuation = QStringLiteral("Peeklid · Activity Report · Tuesday 25 February – Monday 3 March 2025");

TEST(ReportLayout, FirstPageHeaderAndFooter)
{
    ReportPages p;
    p.layout.startPage(true);
    EXPECT_EQ(p.texts(1), (QStringList{"Peeklid", "Activity Report",
                                       "Last 7 Days · Tuesday 25 February – Monday 3 March 2025", "Made today",
                                       "Page 1"}));
    // The body of a first page starts at 136; on a continuation page it starts higher, at 46 + 24
    // = 70.
    EXPECT_DOUBLE_EQ(p.layout.cursor, 46 + 16 + 34 + 18 + 22);
    EXPECT_TRUE(p.pages.finish());
    EXPECT_TRUE(p.buffer.data().startsWith("%PDF"));
}

TEST(ReportLayout, HeadingThatDoesNotFitStartsAContinuationPage)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 700; // 700 + 60 + 40 reaches past the bottom limit
    p.layout.heading("Day by day", 60);
    EXPECT_EQ(p.layout.page(), 2);
    EXPECT_EQ(p.texts(2), (QStringList{continuation, "Page 2", "Day by day"}));
    EXPECT_DOUBLE_EQ(p.layout.cursor, 46 + 24 + 38);
}

TEST(ReportLayout, HeadingKeepIsCappedAtAPageLessSixty)
{
    ReportPages p;
    p.layout.startPage(false);
    // A huge section still starts on this page while the cursor is within 60
    // points of the top margin.
    p.layout.cursor = 46 + 60;
    p.layout.heading("Every day", 5000);
    EXPECT_EQ(p.layout.page(), 1);
    // One point lower is already too far, so 106 is the last position that stays.
    p.layout.cursor = 46 + 61;
    p.layout.heading("Every day", 5000);
    EXPECT_EQ(p.layout.page(), 2);
}

TEST(ReportLayout, EightCardsMakeTwoRows)
{
    ReportPages p;
    p.layout.startPage(true);
    const double top = p.layout.cursor;
    QList<ReportLayout::Card> cards;
    for (int i = 0; i < 8; ++i)
        cards << ReportLayout::Card{QString::number(i), "title", "caption"};
    p.layout.grid(cards);
    // Two rows of cards take 152, or 76 each.
    EXPECT_DOUBLE_EQ(p.layout.cursor, top + 152);
    EXPECT_EQ(p.layout.page(), 1);
}

TEST(ReportLayout, ParagraphMovesWholeToANewPage)
{
    ReportPages p;
    p.layout.startPage(true);
    p.layout.cursor = 780;
    p.layout.paragraph("Nothing was recorded in this period.", 10.5, ReportLayout::ink);
    EXPECT_EQ(p.layout.page(), 2);
    EXPECT_EQ(p.texts(2).last(), "Nothing was recorded in this period.");
}

} // namespace
