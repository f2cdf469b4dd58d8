// The call lists without a printer: where lines and rows go, page breaks,
// the complete list's call order and the values a call-list square draws.
#include "fixture.h"

#include "caller/core/calllist.h"

// Each page holds two columns of lines, the second at x 4.25. Line n goes on page (n - 1) / (2 *
// perColumn) + 1 and falls 0.187 below the line before it, starting one inch under the page top;
// TOPY is that first y, e.g. 10.5 - 1.0 = 9.5.
TEST(CallListLayout, SessionListLinesFillTwoColumnsThenGoOnOnTheNextPage)
{
    const SESSIONLISTHEAD head = SessionListHead(10.5);
    EXPECT_DOUBLE_EQ(head.TITLEY, 10.0);
    EXPECT_NEAR(head.DATEY, 9.8, 1e-9);
    EXPECT_NEAR(head.RULEY, 9.75, 1e-9);
    EXPECT_NEAR(head.TOPY, 9.5, 1e-9);
    struct Case {
        double height;
        int count;
        int perColumn;   // lines in a column
    } cases[] = {{10.5, 75, 49}, {10.5, 120, 49}, {7.0, 30, 30}, {7.0, 61, 30}, {7.0, 200, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 in / %2 lines").arg(c.height).arg(c.count).toStdString());
        const auto lines = SessionListLines(c.count, c.height);
        ASSERT_EQ(lines.size(), c.count);
        for (const CALLLISTLINE& l : lines) {
            const int k = (l.NUMBER - 1) % (2 * c.perColumn);
            EXPECT_EQ(l.PAGE, (l.NUMBER - 1) / (2 * c.perColumn) + 1) << l.NUMBER;
            EXPECT_EQ(l.X, k < c.perColumn ? 0.0 : 4.25) << l.NUMBER;
            EXPECT_NEAR(l.Y, c.height - 1.0 - 0.187 * (k % c.perColumn), 1e-9) << l.NUMBER;
            // No line falls under 0.4 inch, so perColumn is the most lines that fit above that
            // margin: 49 at 10.5 inches, 30 at 7.
            EXPECT_GE(l.Y, 0.4);
        }
    }
    // The 49th line of a 10.5-inch page at 0.524, the 30th of a 7-inch one at 0.577.
    EXPECT_NEAR(SessionListLines(49, 10.5).last().Y, 0.524, 1e-9);
    // Worked: 7.0 - 1.0 - 0.187 * 29 = 0.577. At 10.5 inches, 9.5 - 0.187 * 48 = 0.524.
    EXPECT_NEAR(SessionListLines(30, 7.0).last().Y, 0.577, 1e-9);
    EXPECT_TRUE(SessionListLines(0, 10.5).isEmpty());
}

// Complete-list rows are one inch apart, starting 2.25 inches under the page top. At 10.5 inches
// that gives TOPY 8.25 and nine rows per column, down to 0.25.
TEST(CallListLayout, CompleteListRowsAndPageCounts)
{
    const COMPLETELISTHEAD head = CompleteListHead(10.5);
    EXPECT_DOUBLE_EQ(head.TITLEY, 10.0);
    EXPECT_NEAR(head.SETY, 9.8, 1e-9);
    EXPECT_NEAR(head.DATEY, 9.6, 1e-9);
    EXPECT_NEAR(head.RULEY, 9.55, 1e-9);
    EXPECT_NEAR(head.TOPY, 8.25, 1e-9);
    struct Case {
        double height;
        int count;
        int perColumn;
        int pages;
    } cases[] = {{10.5, 75, 9, 5}, {10.5, 36, 9, 2}, {10.5, 18, 9, 1}, {10.5, 5, 9, 1},
                 {10.0, 40, 8, 3}, {10.0, 0, 8, 1}, {10.25, 17, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 in / %2 rows").arg(c.height).arg(c.count).toStdString());
        const COMPLETELAYOUT layout = CompleteListRows(c.count, c.height);
        EXPECT_EQ(layout.PAGES, c.pages);
        ASSERT_EQ(layout.ROWS.size(), c.count);
        for (const COMPLETEROW& r : layout.ROWS) {
            const int k = (r.NUMBER - 1) % (2 * c.perColumn);
            EXPECT_EQ(r.PAGE, (r.NUMBER - 1) / (2 * c.perColumn) + 1) << r.NUMBER;
            EXPECT_EQ(r.X, k < c.perColumn ? 0.0 : 4.25) << r.NUMBER;
            EXPECT_NEAR(r.Y, c.height - 2.25 - (k % c.perColumn), 1e-9) << r.NUMBER;
            EXPECT_GE(r.Y, 0.0);
        }
        if (c.count) {
            EXPECT_EQ(layout.ROWS.last().PAGE, c.pages);
        }
    }
    EXPECT_EQ(CompleteListFooter(2, 5), "Page 2 of 5");
    // The set's name is trimmed before it is put in the line.
    EXPECT_EQ(CompleteListSetLine("  Animals  "), "Complete for Animals");
}

class CallListItems : public SessionTest {};

// The call order is (column, row) pairs. Row 1 is the header and is never called, so items run
// from row 2 to row 16. A blank text drops an item, while a picture alone or a text without a spec
// keeps it, which leaves 75 - 1 = 74.
TEST_F(CallListItems, TheCallOrderHoldsEveryUsableItemOnce)
{
    SETCOLUMNS cols = FullColumns();
    BoxAt(cols, BoxNumber(2, 5)).TEXT = "  \r\n";                   // not usable
    BoxAt(cols, BoxNumber(3, 9)).TEXT = "";                         // a picture only: usable
    BoxAt(cols, BoxNumber(3, 9)).IMAGEFILE = "lion.bmp";
    BoxAt(cols, BoxNumber(4, 2)).TEXTSPEC = "";                     // text without BOXSPEC: usable
    const auto order = CompleteCallOrder(cols);
    ASSERT_EQ(order.size(), 74);
    EXPECT_EQ(order.first(), qMakePair(1, 2));
    EXPECT_EQ(order.last(), qMakePair(5, 16));
    EXPECT_FALSE(order.contains(qMakePair(2, 5)));
    EXPECT_TRUE(order.contains(qMakePair(3, 9)));
    EXPECT_TRUE(order.contains(qMakePair(4, 2)));
    for (const auto& p : order)
        EXPECT_GE(p.second, 2);
    // With no columns, the order is empty.
    EXPECT_TRUE(CompleteCallOrder(SETCOLUMNS{}).isEmpty());
}

TEST_F(CallListItems, AValueIsGivenOnlyWithItsSpec)
{
    SETCOLUMNS cols = FullColumns();
    const QString picture = FullBoxImageSpec();
    BoxAt(cols, 1).IMAGESPEC = picture;        // header B: text and picture
    BoxAt(cols, 1).IMAGEFILE = "b.bmp";
    BoxAt(cols, 17).TEXT = " ";                // header I: a picture only
    BoxAt(cols, 17).IMAGESPEC = picture;
    BoxAt(cols, 17).IMAGEFILE = "i.bmp";
    BoxAt(cols, 2).IMAGESPEC = picture;        // B1: a BOXSPEC without a file
    BoxAt(cols, 3).IMAGEFILE = "b2.bmp";       // B2: a file without a BOXSPEC
    BoxAt(cols, 4).TEXTSPEC = "";              // B3: a text without a BOXSPEC
    BoxAt(cols, 5).IMAGESPEC = picture;        // B4: text and picture
    BoxAt(cols, 5).IMAGEFILE = "b4.bmp";
    EXPECT_EQ(CallListHeaderText(cols, 1), "B");
    EXPECT_EQ(CallListHeaderTextSpec(cols, 1), HeaderTextSpec());
    // A header of blank text gives neither text nor spec, even though it has a picture.
    EXPECT_EQ(CallListHeaderText(cols, 2), "");
    EXPECT_EQ(CallListHeaderTextSpec(cols, 2), "");
    // A picture needs both its spec and its file, and a text needs its spec. Missing either gives
    // an empty value.
    EXPECT_EQ(CallListImage(cols, 1, 2), "");
    EXPECT_EQ(CallListImageSpec(cols, 1, 2), "");
    EXPECT_EQ(CallListImage(cols, 1, 3), "");
    EXPECT_EQ(CallListText(cols, 1, 4), "");
    EXPECT_EQ(CallListTextSpec(cols, 1, 4), "");
    EXPECT_EQ(CallListText(cols, 1, 5), "4");
    EXPECT_EQ(CallListImage(cols, 1, 5), "b4.bmp");
    EXPECT_EQ(CallListImageSpec(cols, 1, 5), picture);
    // Columns outside 1 to 5 give empty values, and so does row 17, past the 16 rows a column has.
    for (int column : {0, 6, -1}) {
        EXPECT_EQ(CallListText(cols, column, 2), "");
        EXPECT_EQ(CallListHeaderText(cols, column), "");
        EXPECT_EQ(CallListImage(cols, column, 2), "");
    }
    EXPECT_EQ(CallListText(cols, 1, 17), "");
}
