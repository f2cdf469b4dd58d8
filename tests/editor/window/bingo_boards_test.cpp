// The layout window's board tables: the builders over its set in use, the
// board check, and a board-source print dialog opened over the window.
#include "fixture.h"

#include "platform/sys/sys.h"
#include "printing/boardsource.h"
#include "printing/core/boardqueue.h"

namespace {

class BingoBoardsTest : public BingoTest {
protected:
    // bsets.dbf with the set "Numbers (default)": numbers in every box, the
    // last `blankInO` items of column O left blank.
    void NumbersSet(int blankInO = 0)
    {
        MakeTable(P("bsets.dbf"), BsetsStructure(), NumbersSetRecords(QStringLiteral("10-1370000Arial"), blankInO));
    }
    // Stores the layout "Boards" of BI50 with one grid spec, chooses it and opens the window;
    // callers assert the pointer is not null before using it.
    BINGO* OpenWithGrid()
    {
        StoreLayout("BI50", "Boards", {Spec(QStringLiteral("!  7270000Times New Roman"), 40, 80, 277, 300,
                                            QStringLiteral("V0000000"), QLatin1Char('B'))},
                    {QStringLiteral("freespot.bmp\r\n!  7270000Times New Roman")});
        Choose(1, "BI50", "Boards");
        return Open("OPENBINGOCUSTOM");
    }
};

}  // namespace

TEST_F(BingoBoardsTest, BuildersReadTheSetInUse)
{
    // Blanking the last 5 of column O's 15 items leaves 10, so the set holds 15 × 4 + 10 = 70
    // numbers and is not complete: CHECKCOL then accepts 0 through 70 and rejects -1, 71 and 76,
    // and the group spec is empty past 70.
    NumbersSet(5);                         // column O: items 1-10
    BINGO* w = OpenWithGrid();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ACOL(5).size(), 10);
    EXPECT_FALSE(w->MODEL().LSETCOMPLETE);
    // Values by column, the centre, and items beyond the short column.
    EXPECT_TRUE(w->CHECKCOL(0));
    EXPECT_TRUE(w->CHECKCOL(70));
    EXPECT_FALSE(w->CHECKCOL(71));
    EXPECT_FALSE(w->CHECKCOL(-1));
    EXPECT_FALSE(w->CHECKCOL(76));
    const QList<int> group = w->__GETGROUPSETNO();
    EXPECT_EQ(group.size(), 70);
    EXPECT_EQ(group.last(), 70);
    EXPECT_EQ(w->__GETGROUPSPEC(16).TEXT, "16");
    EXPECT_EQ(w->__GETGROUPSPEC(70).TEXT, "70");
    EXPECT_EQ(w->__GETGROUPSPEC(71), SETITEM{});
    EXPECT_EQ(w->__GETGROUPSPEC(76), SETITEM{});

    RandSeed(4);
    ASSERT_TRUE(w->ANALYZESHORTSET());
    EXPECT_TRUE(w->POINTER().isEmpty()) << "the busy pointer is given back";
    {
        DBSERVER q(P("boards.dbf"), true, true);
        ASSERT_GT(q.RECCOUNT(), 0);
        // Every board the short-set builder wrote must fit column sizes of 15, 15, 15, 15 and 10,
        // the sizes of this short set.
        for (q.GOTOP(); !q.ISEOF(); q.SKIP())
            EXPECT_TRUE(BoardMisfit(ReadBoard(q).value(), {15, 15, 15, 15, 10}, false).isEmpty());
    }
    ASSERT_TRUE(w->ANALYZEGROUP());
    DBSERVER g(P("gboards.dbf"), true, true);
    EXPECT_EQ(g.RECCOUNT(), 500);
    g.CLOSE();

    // The work table held elsewhere: the builder's own warning over the window.
    DBSERVER holder(P("analyze.dbf"), false);
    ASSERT_TRUE(holder.USED());
    GuiTest::ClearBoxes();
    // The failure is told as exactly one box, with the builder's own title and text.
    EXPECT_FALSE(w->ANALYZEPRINT());
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Initialize failed");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Could not initialize analyze database");
}

TEST_F(BingoBoardsTest, NewBoardsDialogRecalculatesForTheWindowsSet)
{
    NumbersSet(5);
    BINGO* w = OpenWithGrid();
    ASSERT_NE(w, nullptr);
    // With the set marked changed, the print dialog must open with CHECKBOX2 checked, and
    // recalculating through PUSHBUTTON5 must clear the mark.
    w->LSETCHANGE(true);
    QString counts;
    // The handler is called for modal dialogs; any dialog that is not a BIPRINTDLG2 is left
    // untouched.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        auto* dlg = dynamic_cast<BIPRINTDLG2*>(d);
        if (!dlg)
            return;
        EXPECT_TRUE(dlg->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX2"))->CHECKED());
        dlg->PUSHBUTTON5();               // the window's ANALYZEPRINT
        counts = dlg->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT2"))->TEXTVALUE();
        dlg->PUSHBUTTON3();
    });
    w->PRINTNEWBOARDS();
    // Cleared so that later modal dialogs are not driven by this handler.
    GuiTest::SetModalHandler({});
    EXPECT_GT(counts.toInt(), 0);
    EXPECT_FALSE(w->LSETCHANGE()) << "the recalculated boards permit forms";
    // No print run is left running and no printer is held once the dialog has ended.
    EXPECT_FALSE(w->PRINTRUN().RUNNING);
    EXPECT_EQ(w->PRINTRUN().OPRNTR, nullptr);
}

TEST_F(BingoBoardsTest, BoardCheckWritesRowcheckAndTheConsole)
{
    NumbersSet();
    BINGO* w = OpenWithGrid();
    ASSERT_NE(w, nullptr);
    // Three boards sharing their first row and nothing else.
    QString err;
    ASSERT_TRUE(DBSERVER::CREATE(P("bboards52.dbf"), BoardStructure(), &err));
    {
        DBSERVER t(P("bboards52.dbf"), false);
        // Board k fills B1 to B25 column by column (c = column, r = row), with B13 set to 0. Row 0
        // is 1 + 15c on all three boards; the other rows start at 1, 6 and 11 for k = 0, 1 and 2.
        // For example, n = 7 gives c = 1 and r = 1, so board k = 1 gets 6 + 1 + 15 = 22.
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(t.APPEND());
            for (int n = 1; n <= 25; ++n) {
                const int c = (n - 1) / 5, r = (n - 1) % 5;
                const int first = r == 0 ? 1 : 1 + 5 * (k == 2 ? 2 : k);
                ASSERT_TRUE(t.FIELDPUT(QStringLiteral("B%1").arg(n), n == 13 ? 0 : first + r + 15 * c));
            }
            ASSERT_TRUE(t.FIELDPUT(QStringLiteral("SEQ"), k + 1));
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_TRUE(w->ANALYZEBOARDS());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "3\n2\n1\n1\n") << "the first board keeps the shared row; two more share it";
    DBSERVER rows(P("rowcheck.dbf"), true, true);
    // rowcheck.dbf gets one record, matching the single row the three boards have in common.
    EXPECT_EQ(rows.RECCOUNT(), 1);
}
