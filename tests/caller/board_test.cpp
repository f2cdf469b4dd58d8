// The called-items board: headers always, items once called, the picture
// controls of the set's cells.
#include "fixture.h"

TEST_F(CallerTest, TheBoardShowsTheHeadersAndEveryCalledItem)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->CSETN, "Numbers (default)");
    ASSERT_EQ(board->ABOXS.size(), SETBOXCOUNT);
    // Column B is the top strip, O the bottom one, all inside the canvas.
    EXPECT_EQ(board->ABOXS[0].Y + GRIDCELL, board->CANVASAREA().height());
    EXPECT_GE(board->ABOXS[SETBOXCOUNT - 1].Y, 0);
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        EXPECT_EQ(board->_SHOWIT(BoxColumn(k), BoxPosition(k)), IsHeaderBox(k)) << k;
    const int rec = ShakeAndPick(w, 9);
    const SESSIONRECORD picked = ReadSessionRecord(rec);
    const int cell = BoxNumber(picked.COL, picked.ROW);
    EXPECT_TRUE(board->_SHOWIT(picked.COL, picked.ROW));
    EXPECT_TRUE(board->_SHOWIT(3, 1));
    int shown = 0;
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (!IsHeaderBox(k) && board->_SHOWIT(BoxColumn(k), BoxPosition(k))) {
            ++shown;
            EXPECT_EQ(k, cell);
        }
    EXPECT_EQ(shown, 1);
    const QSet<int> called = CalledBoxes();
    EXPECT_EQ(called, QSet<int>({picked.COL * 100 + picked.ROW}));
}

TEST_F(CallerTest, TheBoardLoadsItsOwnSetOnlyAndRemakesItsPictures)
{
    // Column 2 of "Birds" has no record: it stays empty, it never keeps the
    // default set's column. "Birds of prey" stored before it is not taken.
    auto prey = SetRecords("Birds of prey");
    auto birds = SetRecords("Birds", {}, {{"IHD", FullBoxImageSpec()}, {"ITH", "eagle.bmp"}});
    birds.erase(birds.begin() + 1);
    MakeSets({SetRecords("Numbers (default)"), prey, birds});
    BINGOCALLER* w = Open("Birds");
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    EXPECT_TRUE(board->ACOLS[1][0].TEXT.isEmpty());
    EXPECT_EQ(board->ACOLS[0][0].IMAGEFILE, "eagle.bmp");
    EXPECT_EQ(Session().size(), 60u);
    ACONTROL* first = board->AIHANS[0].GET();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CONTROLID(), 4101);
    EXPECT_EQ(first->TOOLTIPTEXT(), "Image - eagle.bmp");
    EXPECT_EQ(QRect(first->ORIGIN(), first->SIZE()),
              QRect(board->ABOXS[0].X + 1, board->ABOXS[0].Y + 1, 54, 55));
    const int before = int(board->CONTROLS().size());
    board->LOADFORM();
    EXPECT_EQ(int(board->CONTROLS().size()), before);
    EXPECT_EQ(board->AIHANS[0].GET()->CONTROLID(), 4101);
}
