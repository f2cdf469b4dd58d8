/*
 * Checks a set's printed listing: box text flattened to one line, the title and quick help file
 * names, and the inch positions of the heading and the 80 rows, which fill a left block, then a
 * right block at 4.25, then the next page.
 */
#include "sets/core/setlisting.h"

#include <gtest/gtest.h>

TEST(SetListing, TextOnOneLine)
{
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"", ""},
        {"Free\r\nSpace", "Free Space"},
        {"  Free  \nSpace\r", "Free Space"},
        {"\r\n  \r\n", ""},
        {"B", "B"},
        {"one\r\n\r\ntwo", "one  two"},
    };
    // Lines are trimmed, joined by one space, and the ends trimmed after: an empty middle line
    // keeps its slot, so "one", "", "two" gives "one  two".
    for (const Case& c : cases)
        EXPECT_EQ(GETTEXTLINES(c.text), QString(c.want)) << c.text;
    const QString longLine(300, 'x');
    EXPECT_EQ(GETTEXTLINES(longLine), longLine);   // nothing of a long line is lost
    EXPECT_EQ(ListingTitle("  Animals "), "Bingo Set - Animals");
    EXPECT_EQ(SetQuickHelpFile(true), "qhfiles\\bingo_sets_New.rtf");
    EXPECT_EQ(SetQuickHelpFile(false), "qhfiles\\bingo_sets_Open.rtf");
}

TEST(SetListing, RowsFillTwoBlocksOfAPage)
{
    SETCOLUMNS cols;
    BoxAt(cols, 1).TEXT = "B";
    BoxAt(cols, 33) = SETBOX{"", "N", "", "lion.jpg"};
    BoxAt(cols, 80).TEXT = "Free\r\nSpace";
    const LISTINGHEAD head = ListingHead(10.5);
    EXPECT_DOUBLE_EQ(head.TITLEY, 10.0);
    EXPECT_DOUBLE_EQ(head.DATEY, 9.8);
    EXPECT_DOUBLE_EQ(head.RULEY, 9.75);
    EXPECT_DOUBLE_EQ(head.HEADINGY, 9.5);

    // Rows start at 10.5 - 1.5 = 9.0 and step down by 0.187; box 46 sits at 0.585, and a 47th row
    // would be at 0.398.
    const QList<LISTINGROW> rows = ListingRows(cols, 10.5);
    ASSERT_EQ(rows.size(), 80);
    EXPECT_EQ(rows[0].NUMBER, "1.  ");
    EXPECT_EQ(rows[0].TEXT, "B");
    EXPECT_DOUBLE_EQ(rows[0].Y, 9.0);
    EXPECT_NEAR(rows[1].Y, 9.0 - 0.187, 1e-9);
    EXPECT_EQ(rows[32].IMAGE, "lion.jpg");
    EXPECT_EQ(rows[45].X0, 0);   // box 46 is the last of the left-hand block
    EXPECT_NEAR(rows[45].Y, 9.0 - 45 * 0.187, 1e-9);
    EXPECT_EQ(rows[46].X0, 4.25);
    EXPECT_DOUBLE_EQ(rows[46].Y, 9.0);
    EXPECT_EQ(rows[79].TEXT, "Free Space");
    EXPECT_EQ(rows[79].PAGE, 1);
    EXPECT_EQ(rows[79].NUMBER, "80.  ");
}

TEST(SetListing, RowsBeyondAPageGoOnTheNextPage)
{
    // A printable height of 5 inches: rows from 3.5 down, 17 to a block.
    const QList<LISTINGROW> rows = ListingRows(SETCOLUMNS{}, 5.0);
    ASSERT_EQ(rows.size(), 80);
    int lastPage = 0;
    for (const LISTINGROW& r : rows) {
        EXPECT_GE(r.Y, 0.4) << r.BOX;
        EXPECT_GE(r.PAGE, lastPage);
        lastPage = r.PAGE;
    }
    EXPECT_EQ(rows[16].PAGE, 1);
    EXPECT_EQ(rows[17].X0, 4.25);
    EXPECT_EQ(rows[34].PAGE, 2);
    EXPECT_EQ(rows[34].X0, 0);
    EXPECT_DOUBLE_EQ(rows[34].Y, 3.5);
    EXPECT_EQ(rows[79].PAGE, 3);
}
