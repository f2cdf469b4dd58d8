/*
 * Checks the set editor's grid geometry in pixels: where the 80 cells of 60 by 60 lie, which cell
 * a point hits, the rectangles drawn inside a cell, where text lines go, and how the set window
 * fits the main canvas. Y counts upward: a cell's Y is its bottom line.
 */
#include "sets/core/setdata.h"
#include "sets/core/setgrid.h"

#include <gtest/gtest.h>

TEST(SetGrid, EightyCellsStripByStrip)
{
    const int y0 = SetEditorGridTop(373, 28, 22);
    EXPECT_EQ(y0, 322);
    const QList<GRIDRECT> cells = SetGridCells(y0);
    ASSERT_EQ(cells.size(), 80);
    // Cells step by 59 on 60-pixel sides, so neighbours share a line: cell 16 starts at 1 + 15 x
    // 59 = 886, and cell 65, in the fifth strip, lies 5 x 59 = 295 below the top.
    struct Case {
        int k;
        GRIDRECT cell;
    } cases[] = {
        {1, {1, y0 - 59, 60, 60}},   {2, {60, y0 - 59, 60, 60}},       {16, {886, y0 - 59, 60, 60}},
        {17, {1, y0 - 118, 60, 60}}, {65, {1, y0 - 295, 60, 60}},      {80, {886, y0 - 295, 60, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cells[c.k - 1], c.cell) << c.k;
    // 16 x 59 + 1 wide from x = 1, 5 x 59 + 1 tall below the top line.
    EXPECT_EQ(cells[15].X + cells[15].W - cells[0].X, 945);
    EXPECT_EQ(cells[0].Y + cells[0].H - cells[79].Y, 296);
    EXPECT_EQ(cells[0].Y + cells[0].H, y0 + 1);
}

TEST(SetGrid, HitTestTakesTheLowerIndexOnSharedLines)
{
    // With a top line of 300, cell 1 spans y = 241 to 300 and cell 17 spans y = 182 to 241, so y =
    // 241 goes to 1; cell 80 spans x = 886 to 945.
    const QList<GRIDRECT> cells = SetGridCells(300);
    struct Case {
        const char* what;
        int x, y, k;
    } cases[] = {
        {"inside cell 1", 10, 280, 1},
        {"left edge of cell 1", 1, 250, 1},
        {"left of the grid", 0, 250, 0},
        {"line shared by cells 1 and 2", 60, 250, 1},
        {"just right of it", 61, 250, 2},
        {"line shared by strips B and I", 10, 241, 1},
        {"just below it", 10, 240, 17},
        {"last pixel of cell 80", 945, 5, 80},
        {"right of the grid", 946, 5, 0},
        {"below the grid", 10, 4, 0},
        {"above the grid", 10, 301, 0},
        {"header of O", 30, 30, 65},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetGridHit(cells, c.x, c.y), c.k) << c.what;
    EXPECT_EQ(SetGridHit({}, 10, 10), 0);   // grid not built yet
}

TEST(SetGrid, SelectionMarkAndSpecRectangles)
{
    const GRIDRECT cell{60, 100, 60, 60};
    // The mark is the cell inset by 3 on each side: 60 + 3 = 63 and 60 - 6 = 54.
    EXPECT_EQ(SelectionMark(cell), (GRIDRECT{63, 103, 54, 54}));
    // Each of x, y, width and height / 2.5, truncated, from the cell's corner.
    EXPECT_EQ(SpecRectInCell(TextOnlyItemSpec(), cell), (GRIDRECT{61, 101, 54, 55}));
    EXPECT_EQ(SpecRectInCell(HeaderTextSpec(), cell), (GRIDRECT{65, 103, 46, 50}));
    EXPECT_EQ(SpecRectInCell(UpperImageSpec(), cell), (GRIDRECT{61, 114, 54, 45}));
    EXPECT_EQ(SpecRectInCell(QString(), cell), (GRIDRECT{60, 100, 0, 0}));
    // An X below 2.5 lies on the cell's left edge.
    EXPECT_EQ(SpecRectInCell(QString(51, ' ') + "    2    0   10   10", cell).X, 60);
}

TEST(SetGrid, TextLinesAlignedAndStopped)
{
    const GRIDRECT r{100, 200, 54, 30};   // X, Y, W, H
    // Lines go down from the top: the first at Y + H - lh = 200 + 30 - 10 = 220; left lines start
    // at X + 3, right ones end 3 inside, so 100 + 54 - 20 - 3 = 131.
    const int lh = 10;
    struct Case {
        const char* what;
        QList<int> widths;
        QChar align;
        QList<TEXTLINEPOS> want;
    } cases[] = {
        {"left", {20, 10}, 'L', {{103, 220}, {103, 210}}},
        {"blank is left", {20}, ' ', {{103, 220}}},
        {"centre", {20, 11}, 'C', {{117, 220}, {122, 210}}},
        {"right", {20}, 'R', {{131, 220}}},
        // Line 3 lands at y = 200 < Y + 2: it and all later lines are dropped.
        {"overflow", {5, 5, 5, 5}, 'L', {{103, 220}, {103, 210}}},
        {"one empty line", {0}, 'L', {{103, 220}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetGridTextLines(c.widths, lh, r, c.align), c.want) << c.what;
    // A single line taller than its rectangle is still drawn.
    EXPECT_EQ(SetGridTextLines({30}, 40, GRIDRECT{0, 0, 50, 10}, 'L'), (QList<TEXTLINEPOS>{{3, -30}}));
    // Two such lines: the first already falls below the bottom + 2.
    EXPECT_TRUE(SetGridTextLines({30, 30}, 40, GRIDRECT{0, 0, 50, 10}, 'L').isEmpty());
}

TEST(SetGrid, WindowFitsTheMainCanvas)
{
    // Width is capped at 954 and height at 373; a narrower canvas sets LBSBAR, a lower one sets
    // LRSBAR, and exactly 954 by 373 sets neither.
    struct Case {
        int w, h;
        SETWINDOWFIT want;
    } cases[] = {
        {1200, 800, {954, 373, false, false}},
        {800, 800, {800, 373, true, false}},
        {1200, 300, {954, 300, false, true}},
        {640, 300, {640, 300, true, true}},
        {954, 373, {954, 373, false, false}},
    };
    for (const Case& c : cases) {
        const SETWINDOWFIT fit = FitSetWindow(c.w, c.h);
        EXPECT_EQ(fit.WIDTH, c.want.WIDTH);
        EXPECT_EQ(fit.HEIGHT, c.want.HEIGHT);
        EXPECT_EQ(fit.LBSBAR, c.want.LBSBAR);
        EXPECT_EQ(fit.LRSBAR, c.want.LRSBAR);
    }
}
