// The print dialog: what it shows as it opens (grids, boards, sheets), the
// checks of Print (boards, random range, serial start, overflow), a set no
// board table fits, and the Print command from dialog to printed forms.
#include "support/seams.h"
#include <gtest/gtest.h>

#include "fields/core/setinuse.h"
#include "printing/fixture.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "support/scripted.h"

namespace {

// MakeQueue, LiveBoards, errors and P come from PrintFolderTest; the scripted GUI records boxes
// and file dialogs instead of showing them.
class PrintDialogTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;

    // The set is complete, with 15 items in each of five columns (75 in all), so every case has a
    // board table that fits unless it changes these fields.
    PRINTDIALOGINPUT Input(int boardsPerForm, int nsub, bool isnum = true, bool israND = false)
    {
        PRINTDIALOGINPUT in;
        in.NSUB = nsub;
        in.BOARDSPERFORM = boardsPerForm;
        in.NCARDS = 1;
        in.SETCOMPLETE = true;
        in.COUNTS = {15, 15, 15, 15, 15};
        in.ISNUM = isnum;
        in.ISRAND = israND;
        return in;
    }
    // Types into the boxes and clicks Print; the result and the boxes asked.
    int Print(BIPRINTDLGX& dlg, const QString& quantity, const QString& start = QString(),
              const QString& randA = QString(), const QString& randB = QString(), int reply = 0)
    {
        // Boxes are cleared first so Boxes() afterwards holds only what this press asked, and a
        // reply is queued before the press so a question raised during Print takes it.
        GuiTest::ClearBoxes();
        if (reply)
            GuiTest::QueueBoxReply(reply);
        dlg.CONTROLBYID(107)->TEXTVALUE(quantity);
        dlg.CONTROLBYID(114)->TEXTVALUE(start);
        // A null randA leaves both random boxes as the dialog filled them.
        if (!randA.isNull()) {
            dlg.CONTROLBYID(116)->TEXTVALUE(randA);
            dlg.CONTROLBYID(117)->TEXTVALUE(randB);
        }
        // The result is 1 when Print goes ahead and 0 when it is refused or the question is
        // answered with Cancel.
        return PressPrintWhileShown(dlg);
    }
    // Trimming lets padded texts such as the "    1" quantity compare plainly.
    QString Box(const BIPRINTDLGX& dlg, int id) { return dlg.CONTROLBYID(id)->TEXTVALUE().trimmed(); }
};

}  // namespace

// The figures are 1000 boards, 2 grids a form and 4 forms a sheet: box 105 shows 1000 / 2 / 4 =
// 125. A quantity of 125 is accepted and 126 is refused with one box.
TEST_F(PrintDialogTest, TwoGridsFourAPageAndAThousandBoards)
{
    MakeQueue(1000, QStringLiteral("bboards.dbf"));
    BIPRINTDLGX dlg(nullptr, nullptr, Input(2, 4));
    EXPECT_EQ(dlg.CAPTION(), "Print Bingo sheets");
    EXPECT_EQ(Box(dlg, 102), "2");
    EXPECT_EQ(Box(dlg, 103), "1000");
    EXPECT_EQ(Box(dlg, 105), "125");
    // The default quantity is 1, padded to five characters.
    EXPECT_EQ(dlg.CONTROLBYID(107)->TEXTVALUE(), "    1");
    EXPECT_EQ(LiveBoards(), 1000) << "the queue is refilled as the dialog opens";
    EXPECT_EQ(Print(dlg, "125", "1"), 1);
    EXPECT_EQ(dlg.NCARDS, 125);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(Print(dlg, "126", "1"), 0);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Insufficient board configurations");
}

// The cases derive as follows. The 50..1 range holds 50 numbers, so 50 fits and 51 does not. A
// seven-digit start asks about overflow and a ten-digit one is refused outright. A quantity of 2
// from 999999 asks the same question, since its second serial needs seven digits.
TEST_F(PrintDialogTest, ChecksOfPrint)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    struct Case {
        const char* name;
        int grids;
        bool isnum, isrand;
        QString quantity, start, randA, randB;
        int result;
        const char* box;                 // title of the box asked, or none
        int reply;                       // the answer given to a question
    } cases[] = {
        {"no card grid: one form at most", 0, false, false, "2", "", QString(), QString(), 0,
         "Insufficient board configurations", 0},
        {"empty quantity prints nothing", 1, true, false, "", "", QString(), QString(), 1, nullptr, 0},
        {"0001 and 9999 fit", 0, true, false, "1", "0001", QString(), QString(), 1, nullptr, 0},
        {"random range reversed and wide enough", 1, false, true, "50", "", "50", "1", 1, nullptr, 0},
        {"random range too small", 1, false, true, "51", "", "50", "1", 0,
         "Insufficient random numbers available", 0},
        {"a seven-digit serial start asks, OK prints", 1, true, false, "5", "1234567", QString(), QString(), 1,
         "Warning! Overflow will occur", BOXREPLYOK},
        {"a ten-digit serial start is refused", 1, true, false, "5", "1234567890", QString(), QString(), 0,
         "Starting number too long", 0},
        {"overflow asked, OK prints", 1, true, false, "2", "999999", QString(), QString(), 1,
         "Warning! Overflow will occur", BOXREPLYOK},
        {"overflow asked, Cancel stays", 1, true, false, "2", "999999", QString(), QString(), 0,
         "Warning! Overflow will occur", BOXREPLYCANCEL},
    };
    // Each case gets a fresh dialog on the same 1296-board queue; Print clears the boxes of the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BIPRINTDLGX dlg(nullptr, nullptr, Input(c.grids, 1, c.isnum, c.isrand));
        EXPECT_EQ(Print(dlg, c.quantity, c.start, c.randA, c.randB, c.reply), c.result);
        if (c.box) {
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, c.box);
        } else {
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        }
    }
}

// A random layout turns the serial box off and fills the random boxes with 1 and NCARDS (4); a
// numbered layout does the reverse.
TEST_F(PrintDialogTest, RandomBoxesAndSerialBoxFollowTheLayout)
{
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    PRINTDIALOGINPUT in = Input(1, 1, false, true);
    in.NCARDS = 4;
    BIPRINTDLGX dlg(nullptr, nullptr, in);
    EXPECT_FALSE(dlg.CONTROLBYID(114)->ISENABLED());
    EXPECT_EQ(Box(dlg, 116), "1");
    EXPECT_EQ(Box(dlg, 117), "4");
    // The random boxes take nine digits at most.
    dlg.CONTROLBYID(117)->TEXTVALUE("1234567890");
    EXPECT_EQ(Box(dlg, 117), "123456789");
    // A range typed high to low (9, 3) is stored low to high.
    EXPECT_EQ(Print(dlg, "4", "", "9", "3"), 1);
    EXPECT_EQ(dlg.NRANDFROM, 3);
    EXPECT_EQ(dlg.NRANDTO, 9);
    BIPRINTDLGX plain(nullptr, nullptr, Input(1, 1, true, false));
    EXPECT_TRUE(plain.CONTROLBYID(114)->ISENABLED());
    EXPECT_FALSE(plain.CONTROLBYID(116)->ISENABLED());
    EXPECT_FALSE(plain.CONTROLBYID(117)->ISENABLED());
}

// A greyed Print always comes with an empty board count in box 103 and, per case, one box that
// says why.
TEST_F(PrintDialogTest, NoBoardTableDisablesPrint)
{
    struct Case {
        const char* name;
        bool complete;
        int boxes;
        bool makeTable;
        const char* warning;
    } cases[] = {
        // A greyed Print always says why.
        {"no set kind fits", false, 40, false, "No boards for this set"},
        {"the delivered table is missing", true, 0, false, "Board table missing"},
        {"a table of 52 boxes made for complete sets", false, 52, true, "Board table does not fit the set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiTest::ClearBoxes();
        // Only the third case writes a table, bboards52.dbf, whose boards fit a 52-item set, not
        // this complete one.
        if (c.makeTable)
            MakeQueue(15, QStringLiteral("bboards52.dbf"));   // items up to 15 in every column
        PRINTDIALOGINPUT in = Input(1, 1);
        in.SETCOMPLETE = c.complete;
        in.SETBOXES = c.boxes;
        // The incomplete counts add up to 11 + 10 + 10 + 10 + 11 = 52 items.
        in.COUNTS = c.complete ? COLUMNCOUNTS{15, 15, 15, 15, 15} : COLUMNCOUNTS{11, 10, 10, 10, 11};
        in.SETITEMS = c.complete ? 75 : 52;
        BIPRINTDLGX dlg(nullptr, nullptr, in);
        EXPECT_FALSE(dlg.CONTROLBYID(110)->ISENABLED());
        EXPECT_TRUE(Box(dlg, 103).isEmpty());
        if (c.warning) {
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, c.warning);
            if (c.boxes == 40) {
                EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(
                    "holds 52 of the 75 items a complete set has, is marked as a set of 40 boxes"))
                    << GuiTest::Boxes()[0].TEXT.toStdString();
            }
        } else {
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        }
        EXPECT_TRUE(errors.isEmpty());
        // The delivered table is removed after each case, so no case finds one left by an earlier
        // case.
        QFile::remove(P("bboards.dbf"));
    }
}

// SETREAD lists, in order, the columns found, the boxes the set is marked with, and the blank
// items in each column. The held counts follow from these: one blank leaves 74, column N missing
// leaves 4 x 15 = 60, and 7 blanks in each column leave 75 - 35 = 40. A mark of 60 boxes with
// every item usable still fits no table.
TEST_F(PrintDialogTest, ASetNoBoardTableFitsIsToldWithTheItemsItHolds)
{
    const std::array<bool, 5> all{true, true, true, true, true};
    struct Case {
        const char* name;
        SETREAD read;
        const char* holds;           // nullptr: the set is complete, Print is on
    } cases[] = {
        {"a complete set", {all, 0, {}}, nullptr},
        {"one blank item", {all, 0, {0, 0, 1, 0, 0}},
         "holds 74 of the 75 items a complete set has and is no group set."},
        {"column N missing", {{true, true, false, true, true}, 0, {}},
         "holds 60 of the 75 items a complete set has and is no group set."},
        {"every item blank", {all, 0, {15, 15, 15, 15, 15}},
         "holds 0 of the 75 items a complete set has and is no group set."},
        {"no column found", {{}, 0, {}}, "holds 0 of the 75 items a complete set has and is no group set."},
        {"marked as 40 boxes, 40 usable", {all, 40, {7, 7, 7, 7, 7}},
         "holds 40 of the 75 items a complete set has and is no group set."},
        {"marked as 60 boxes, every item usable", {all, 60, {}},
         "holds 75 of the 75 items a complete set has, is marked as a set of 60 boxes and is no group set."},
    };
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiTest::ClearBoxes();
        // What the layout window keeps of the set read, as the print dialog
        // is given it.
        const SETSTATE state = SetStateOf(c.read);
        TESTLAYOUT layout;
        layout.AddGrid(1, QRect(0, 0, 90, 100));
        layout.complete = state.LSETCOMPLETE;
        layout.setBoxes = state.NSETBOXES;
        layout.MODEL().NSETITEMS = SetItemsOf(c.read);
        const PRINTDIALOGINPUT in = PrintDialogInput(layout);
        EXPECT_EQ(in.SETITEMS, SetItemsOf(c.read));
        BIPRINTDLGX dlg(nullptr, nullptr, in);
        if (!c.holds) {
            EXPECT_TRUE(dlg.CONTROLBYID(110)->ISENABLED());
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
            continue;
        }
        EXPECT_FALSE(dlg.CONTROLBYID(110)->ISENABLED());
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "No boards for this set");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
                  std::string("The set in use ") + c.holds
                      + " Boards are dealt only for a complete set, a group set or a Standard set of 52 items, so "
                        "Print is not available.");
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The adjustments seam stands in for the dialog. The print dialog's SDEV of 5 reaches it as NSADJ,
// and a true return with SAVE set writes all three values into the layout's format at once,
// counted as one format update, before any Print.
TEST_F(PrintDialogTest, AdjustmentsSavedAtOnceEvenWhenCancelled)
{
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    TESTLAYOUT layout;
    layout.AddGrid(1, QRect(0, 0, 90, 100));
    layout.format.SDEV = 5;
    TESTSEAMS::SET(AdjustmentsDialog()) = [](WINDOW*, const QString&, ADJUSTMENTS& a) {
        EXPECT_EQ(a.NSADJ, 5);
        a.NSADJ = -3;
        a.NHADJ = 8;
        a.NVADJ = -2;
        a.SAVE = true;
        return true;
    };
    BIPRINTDLGX dlg(nullptr, nullptr, PrintDialogInput(layout));
    dlg.PUSHBUTTON3();
    // The seam is restored right away so later tests open the real adjustments dialog.
    TESTSEAMS::DEFAULT(AdjustmentsDialog());
    EXPECT_EQ(dlg.NSADJ, -3);
    EXPECT_EQ(layout.format.SDEV, -3);
    EXPECT_EQ(layout.format.XDEV, 8);
    EXPECT_EQ(layout.format.YDEV, -2);
    EXPECT_EQ(layout.upformats, 1);
}

// There are four forms a sheet with one grid each; the layout also has a serial number field,
// whose printed values are collected in layout.numbers.
TEST_F(PrintDialogTest, PrintCommandFromDialogToForms)
{
    MakeQueue(40, QStringLiteral("bboards.dbf"));   // 40 / 1 / 4: ten sheets
    TESTLAYOUT layout;
    layout.format.NSUB = 4;
    layout.AddGrid(1, QRect(0, 0, 90, 100));
    layout.AddNumber(2, QRect(0, 150, 150, 30));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    // Cancel: nothing printed, the queue left open for nobody.
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(0); });
    PRINTOUTCOME out = PRINTIT(layout, dev.get());
    EXPECT_EQ(out.FORMS, 0);
    // A cancelled dialog still leaves the default quantity, one sheet of forms, in the layout
    // state, but no print job.
    EXPECT_EQ(layout.state.NCARDS, 4) << "the default quantity is the forms a page";
    EXPECT_EQ(layout.state.OPRNTR, nullptr);
    // Quantity 6 from 1: two pages of 4 and 2 forms, six boards dealt.
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        auto* dlg = dynamic_cast<BIPRINTDLGX*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->CONTROLBYID(107)->TEXTVALUE("6");
        dlg->CONTROLBYID(114)->TEXTVALUE("1");
        dlg->PUSHBUTTON1();
    });
    out = PRINTIT(layout, dev.get());
    // The handler is cleared so it cannot answer a later test's modal dialog.
    GuiTest::SetModalHandler({});
    EXPECT_EQ(out.FORMS, 6);
    EXPECT_EQ(out.PAGES, 2);
    EXPECT_EQ(LiveBoards(), 40 - 6);
    QList<qint64> serials;
    for (const auto& n : layout.numbers)
        serials << n.second;
    EXPECT_EQ(serials, (QList<qint64>{1, 2, 3, 4, 5, 6}));
}

// Without a seam set, button 3 opens the real adjustments dialog modally; ending it with 0 leaves
// the print dialog's NHADJ at 4.
TEST_F(PrintDialogTest, AdjustmentsOpenThePrinterAdjustmentsDialog)
{
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    PRINTDIALOGINPUT in = Input(1, 1);
    in.NHADJ = 4;
    in.FODE = QStringLiteral("3-on");
    BIPRINTDLGX dlg(nullptr, nullptr, in);
    QString opened;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        opened = d->CAPTION();
        d->ENDDIALOG(0);                 // Cancel: nothing changes
    });
    dlg.PUSHBUTTON3();
    GuiTest::SetModalHandler({});
    EXPECT_EQ(opened, "Print adjustments");
    EXPECT_EQ(dlg.NHADJ, 4);
}

// Print counts the queue again: boards that another instance's run dealt
// since the dialog opened are not offered, and while a run holds the queue
// Print says so and the dialog stays open (as a new dialog does).
TEST_F(PrintDialogTest, PrintCountsTheQueueAgain)
{
    // The dialog opens on 10 boards. The inner block opens the queue elsewhere and deals 8. While
    // that queue is held, Print is refused with the busy title, and a dialog opened now shows the
    // same box and greys Print.
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    BIPRINTDLGX dlg(nullptr, nullptr, Input(1, 1, false));
    EXPECT_EQ(Box(dlg, 103), "10");
    {
        BOARDQUEUE other;
        ASSERT_TRUE(other.OPEN());
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(other.DEAL({15, 15, 15, 15, 15}));
        EXPECT_EQ(Print(dlg, "3"), 0);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, BoardQueueBusyTitle());
        GuiTest::ClearBoxes();
        BIPRINTDLGX opened(nullptr, nullptr, Input(1, 1, false));
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, BoardQueueBusyTitle());
        EXPECT_FALSE(opened.CONTROLBYID(110)->ISENABLED());
    }
    // Once the other queue is closed, Print counts again and finds only 2 boards, so 3 is refused,
    // boxes 103 and 105 show 2, and 2 is accepted.
    EXPECT_EQ(Print(dlg, "3"), 0);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Insufficient board configurations");
    EXPECT_EQ(Box(dlg, 103), "2");
    EXPECT_EQ(Box(dlg, 105), "2");
    EXPECT_EQ(Print(dlg, "2"), 1);
}
