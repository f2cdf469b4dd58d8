// The board-source print dialogs: the source each offers as it opens (unused
// boards, the delivered table, newly calculated boards), the check boxes and
// Recalculate, the counts shown, Print's refusals (too many forms, boards
// that do not fit the set, a missing table), and the print that follows.
#include "support/seams.h"
#include <gtest/gtest.h>

#include "printing/boardsource.h"
#include "printing/core/boardbuild.h"
#include "printing/core/fixture.h"
#include "printing/fixture.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "support/scripted.h"
#include "support/capture.h"
#include "support/iofaults.h"

#include <QImage>
#include <QProcessEnvironment>

#include <cstring>
#include <optional>

namespace {

// The test layout with the flag of a set chosen in the window.
class BOARDLAYOUT : public TESTLAYOUT {
public:
    explicit BOARDLAYOUT(int grids = 1)
    {
        for (int g = 1; g <= grids; ++g)
            AddGrid(g, QRect(100 * (g - 1), 0, 90, 100));
    }
    bool LSETCHANGE() const override { return setChange; }
    void LSETCHANGE(bool on) override { setChange = on; }
    // Column c (1-5) keeps its first n items; the set is then incomplete.
    void Shorten(int c, int n)
    {
        columns[c - 1] = columns[c - 1].mid(0, n);
        complete = false;
    }
    BOARDCOLUMNS Builder() const
    {
        BOARDCOLUMNS cols;
        for (int c = 0; c < 5; ++c)
            for (const SETITEM& s : columns[c])
                cols[size_t(c)].append({s.TEXT, s.IMAGESPEC, s.IMAGEFILE});
        return cols;
    }
    bool setChange = false;
};

struct STATE {
    bool c1, c2, c3;                       // ticked
    bool e1, e3;                           // enabled
    bool print, recalc;                    // enabled
    QString boards, forms;                 // the two counts
};

class BoardSourceTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;

    template <class DLG>
    STATE State(const DLG& d)
    {
        auto checked = [&](const char* n) {
            auto* c = d.template CONTROLNAMED<CHECKBOX>(QLatin1String(n));
            return c && c->CHECKED();
        };
        auto enabled = [&](const char* n) {
            CONTROL* c = d.CONTROLBYNAME(QLatin1String(n));
            return c && c->ISENABLED();
        };
        return {checked("CHECKBOX1"), checked("CHECKBOX2"), checked("CHECKBOX3"), enabled("CHECKBOX1"),
                enabled("CHECKBOX3"),  enabled("PUSHBUTTON1"), enabled("PUSHBUTTON5"),
                d.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT2"))->TEXTVALUE().trimmed(),
                d.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT3"))->TEXTVALUE().trimmed()};
    }
    void Expect(const STATE& got, const STATE& want)
    {
        EXPECT_EQ(got.c1, want.c1) << "CHECKBOX1 ticked";
        EXPECT_EQ(got.c2, want.c2) << "CHECKBOX2 ticked";
        EXPECT_EQ(got.c3, want.c3) << "CHECKBOX3 ticked";
        EXPECT_EQ(got.e1, want.e1) << "CHECKBOX1 enabled";
        EXPECT_EQ(got.e3, want.e3) << "CHECKBOX3 enabled";
        EXPECT_EQ(got.print, want.print) << "Print enabled";
        EXPECT_EQ(got.recalc, want.recalc) << "Recalculate enabled";
        EXPECT_EQ(got.boards, want.boards);
        EXPECT_EQ(got.forms, want.forms);
    }
    // Types the quantity, clicks Print inside the modal loop; the result.
    template <class DLG>
    int Print(DLG& dlg, const QString& quantity)
    {
        GuiTest::ClearBoxes();
        dlg.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(quantity);
        return PressPrintWhileShown(dlg);
    }
    QString Title(int i = 0) { return GuiTest::Boxes().value(i).TITLE; }
    // A queue of 15 boards of which the first five were dealt.
    void PartlyDealtQueue() { WriteBoards(P("boards.dbf"), boards15(), {}, {0, 1, 2, 3, 4}); }
    static std::vector<BOARD> boards15()
    {
        std::vector<BOARD> b;
        for (int k = 0; k < 15; ++k)
            b.push_back(ColumnBoard({1 + k % 11, 1 + k % 11, 1 + k % 11, 1 + k % 11, 1 + k % 11}));
        return b;
    }
};

}  // namespace

TEST_F(BoardSourceTest, OpeningOffersTheUnusedBoardsOrTheDeliveredTable)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    struct Case {
        const char* name;
        bool setChange;
        STATE two;                         // BIPRINTDLG2
        int queue;                         // boards.dbf after opening
    } cases[] = {
        {"unused boards packed", false, {false, false, true, true, true, true, false, "10", "10"}, 10},
        {"a set was chosen: the delivered table", true, {true, false, false, true, true, true, false, "1296", "1296"},
         1296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartlyDealtQueue();
        BOARDLAYOUT layout;
        layout.setChange = c.setChange;
        BIPRINTDLG2 two(layout, nullptr);
        EXPECT_EQ(two.CAPTION(), "Print Bingo sheets");
        Expect(State(two), c.two);
        DBSERVER q(P("boards.dbf"), true, true);
        EXPECT_EQ(q.RECCOUNT(), c.queue) << "packed or replaced on disk";
        q.CLOSE();
        // BIPRINTDLG1 opens alike, without the newly calculated boards.
        PartlyDealtQueue();
        BIPRINTDLG1 one(layout, nullptr);
        STATE want = c.two;
        Expect(State(one), want);
        EXPECT_EQ(one.CONTROLBYNAME(QStringLiteral("CHECKBOX2")), nullptr);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A queue that cannot be counted as the dialog opens (its look fails) may
// still hold boards not yet dealt: it is told, and not filled anew from the
// delivered table unasked; Print waits for the operator's choice.
TEST_F(BoardSourceTest, AQueueThatCannotBeCountedIsNotFilledAnewUnasked)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    PartlyDealtQueue();
    const QByteArray queue = FileBytes(P("boards.dbf"));
    BOARDLAYOUT layout;
    GuiTest::ClearBoxes();
    {
        const iofaults::FailingLookup fault("boards.dbf", iofaults::LOOK);
        BIPRINTDLG2 two(layout, nullptr);
        Expect(State(two), {false, false, false, true, true, false, false, "", ""});
    }
    EXPECT_EQ(Title(), "Board queue unreadable");
    EXPECT_EQ(FileBytes(P("boards.dbf")), queue);
}

TEST_F(BoardSourceTest, IncompleteSetRecalculatesItsOwnBoards)
{
    BOARDLAYOUT layout;
    layout.Shorten(5, 10);
    BOARDCOLUMNS built = layout.Builder();
    BIPRINTDLG2 two(layout, nullptr, [&] { return ANALYZEPRINT(built, false).OK; });
    Expect(State(two), {false, true, false, false, false, false, true, "", ""});
    EXPECT_FALSE(QFile::exists(P("boards.dbf")));

    // A set whose first column is too short yields no board: nothing permitted.
    built[0] = built[0].mid(0, 4);
    layout.setChange = true;
    two.PUSHBUTTON5();
    Expect(State(two), {false, true, false, false, false, false, true, "0", "0"});
    EXPECT_TRUE(layout.setChange);

    // The set's own boards: Print and the unused boards come on.
    built = layout.Builder();
    two.PUSHBUTTON5();
    const STATE s = State(two);
    EXPECT_TRUE(s.c2 && s.print && s.e3 && !s.e1);
    EXPECT_GT(s.forms.toInt(), 0);
    EXPECT_EQ(s.boards, s.forms);
    EXPECT_FALSE(layout.setChange) << "a Recalculate that permits a form clears the set choice";
    EXPECT_EQ(int(ReadBoards(P("boards.dbf")).size()), s.boards.toInt());
    EXPECT_EQ(Print(two, s.forms), 1) << "the new boards fit the short column";
    EXPECT_EQ(two.NCARDS, s.forms.toInt());

    // BIPRINTDLG1 offers nothing for such a set without unused boards.
    QFile::remove(P("boards.dbf"));
    BIPRINTDLG1 one(layout, nullptr);
    Expect(State(one), {false, false, false, false, false, false, false, "", ""});
}

// A Recalculate whose boards cannot be counted (the read of the record count
// in the header of boards.dbf fails) shows no number of boards or sheets: it
// says that the table cannot be read, naming boards.dbf and the cause, and
// Print stays off. Counted again, the same boards are shown.
TEST_F(BoardSourceTest, ARecalculateWhoseBoardsCannotBeCountedShowsNoNumberAndTellsWhy)
{
    BOARDLAYOUT layout;
    layout.Shorten(5, 10);
    std::optional<iofaults::FailingRead> countFails;
    bool failCount = true;
    BIPRINTDLG2 two(layout, nullptr, [&] {
        WriteBoards(P("boards.dbf"), boards15());
        if (failCount)
            countFails.emplace("boards.dbf", 4, 4);
        return true;
    });
    layout.setChange = true;
    GuiTest::ClearBoxes();
    two.PUSHBUTTON5();
    ASSERT_TRUE(countFails);
    EXPECT_GE(countFails->failed(), 1) << "the count was never read: the test proves nothing";
    countFails.reset();
    Expect(State(two), {false, true, false, false, false, false, true, "", ""});
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(Title(), "Board queue unreadable");
    const QString told = GuiTest::Boxes()[0].TEXT;
    EXPECT_TRUE(told.contains("boards.dbf") && told.contains("record count")
                && told.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << told.toStdString();
    EXPECT_TRUE(layout.setChange);

    failCount = false;
    GuiTest::ClearBoxes();
    two.PUSHBUTTON5();
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    const STATE s = State(two);
    EXPECT_EQ(s.boards, "15");
    EXPECT_TRUE(s.print);
}

// The unused boards chosen while boards.dbf cannot be looked at: no number
// of boards or sheets is shown, the table is told, and Print is off.
TEST_F(BoardSourceTest, UnusedBoardsThatCannotBeCountedShowNoNumber)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    BOARDLAYOUT layout;
    layout.setChange = true;   // opens on the delivered table
    BIPRINTDLG2 two(layout, nullptr);
    GuiTest::ClearBoxes();
    {
        const iofaults::FailingLookup fault("boards.dbf", iofaults::LOOK);
        two.CHECKBOX3();
        ASSERT_GT(fault.failed(), 0) << "the queue was never looked at: the test proves nothing";
    }
    Expect(State(two), {false, false, true, true, true, false, false, "", ""});
    EXPECT_EQ(Title(), "Board queue unreadable");
}

TEST_F(BoardSourceTest, CheckBoxesKeepOneSourceTicked)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    PartlyDealtQueue();
    BOARDLAYOUT layout;
    BIPRINTDLG2 two(layout, nullptr);
    // The delivered table's counts; boards.dbf untouched until Print.
    two.CHECKBOX1();
    Expect(State(two), {true, false, false, true, true, true, false, "1296", "1296"});
    EXPECT_EQ(ReadBoards(P("boards.dbf")).size(), 10u);
    two.CHECKBOX1();                       // again: still ticked
    EXPECT_TRUE(State(two).c1);
    two.CHECKBOX2();
    Expect(State(two), {false, true, false, true, true, false, true, "1296", "1296"});
    two.CHECKBOX3();
    Expect(State(two), {false, false, true, true, true, true, false, "10", "10"});
    // Cancel leaves boards.dbf as the dialog left it.
    two.PUSHBUTTON3();
    EXPECT_EQ(ReadBoards(P("boards.dbf")).size(), 10u);

    // Every board dealt: both counts 0, Print on; only no form may print.
    BIPRINTDLG2 spent(layout, nullptr);
    WriteBoards(P("boards.dbf"), boards15(), {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    spent.CHECKBOX3();
    Expect(State(spent), {false, false, true, true, true, true, false, "0", "0"});
    EXPECT_EQ(Print(spent, "1"), 0);
    EXPECT_EQ(Title(), "Insufficient board configurations");
    EXPECT_EQ(Print(spent, "0"), 1);
}

TEST_F(BoardSourceTest, CountsAndMaximumSheets)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    struct Case {
        int grids, nsub;
        const char* formsPermitted;        // BIPRINTDLG1 / 2
        const char* maximumSheets;         // BIPRINTDLG
    } cases[] = {
        {3, 2, "216", "1296"},
        {3, 1, "432", "432"},
        {1, 2, "648", "1296"},             // fewer grids than forms a page: records / grids
        {0, 1, "1", "1"},
        {2, 11, "648", "648"},             // forms a page outside 1 to 10 count as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grids << " grids, " << c.nsub << " a page");
        BOARDLAYOUT layout(c.grids);
        layout.setChange = true;
        layout.format.NSUB = c.nsub;
        BIPRINTDLG1 one(layout, nullptr);
        EXPECT_EQ(State(one).forms, c.formsPermitted);
        layout.setChange = false;
        BIPRINTDLG plain(layout, nullptr);
        EXPECT_EQ(plain.CONTROLBYID(106)->TEXTVALUE(), QString::number(c.grids));
        EXPECT_EQ(plain.CONTROLBYID(108)->TEXTVALUE(), c.maximumSheets);
        EXPECT_EQ(plain.BOARDSPERFORM(), c.grids);
    }
}

TEST_F(BoardSourceTest, PlainDialogRefreshesAndRefusesTooMany)
{
    MakeQueue(30, QStringLiteral("bboards.dbf"));
    PartlyDealtQueue();
    BOARDLAYOUT layout;
    BIPRINTDLG plain(layout, nullptr);
    EXPECT_EQ(LiveBoards(), 30) << "always replaced by the delivered table";
    EXPECT_EQ(Print(plain, "31"), 0);
    EXPECT_EQ(Title(), "Insufficient board configurations");
    EXPECT_EQ(Print(plain, "30"), 1);
    EXPECT_EQ(plain.NCARDS, 30);

    // After a set choice the maximum stays empty: only no sheet passes.
    layout.setChange = true;
    BIPRINTDLG chosen(layout, nullptr);
    EXPECT_TRUE(chosen.CONTROLBYID(108)->TEXTVALUE().isEmpty());
    EXPECT_EQ(Print(chosen, "1"), 0);
    EXPECT_EQ(Print(chosen, "0"), 1);
    EXPECT_EQ(chosen.NCARDS, 0);
}

TEST_F(BoardSourceTest, PrintRefusesBoardsTheSetCannotShow)
{
    // Unused boards of a set with 15 items in column O, in a window whose set
    // has 10 there: refused before anything prints, the dialog stays.
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    PartlyDealtQueue();
    WriteBoards(P("boards.dbf"), {ColumnBoard({1, 1, 1, 1, 11}), ColumnBoard({2, 2, 2, 2, 2})});
    BOARDLAYOUT layout;
    layout.Shorten(5, 10);
    BIPRINTDLG1 one(layout, nullptr);
    EXPECT_TRUE(State(one).c3);
    EXPECT_EQ(Print(one, "1"), 0);
    EXPECT_EQ(Title(), "Board table does not fit the set");
    EXPECT_TRUE(GuiTest::Boxes().value(0).TEXT.contains("column O")) << GuiTest::Boxes().value(0).TEXT.toStdString();

    // The delivered table for a set that is not complete: refused as well.
    BIPRINTDLG plain(layout, nullptr);
    EXPECT_FALSE(plain.CONTROLBYID(100)->ISENABLED());
    EXPECT_EQ(ReadBoards(P("boards.dbf")).size(), 2u) << "the queue left as it was";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardSourceTest, MissingDeliveredTableIsAWarning)
{
    BOARDLAYOUT layout;
    layout.setChange = true;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        GuiTest::ClearBoxes();
        std::unique_ptr<DIALOGWINDOW> dlg;
        if (kind == 0)
            dlg = std::make_unique<BIPRINTDLG>(layout, nullptr);
        else if (kind == 1)
            dlg = std::make_unique<BIPRINTDLG1>(layout, nullptr);
        else
            dlg = std::make_unique<BIPRINTDLG2>(layout, nullptr);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(Title(), "Board table missing");
        EXPECT_FALSE(dlg->CONTROLBYNAME(QStringLiteral("PUSHBUTTON1"))->ISENABLED());
    }
    // Ticking the delivered table later says so too.
    PartlyDealtQueue();
    layout.setChange = false;
    BIPRINTDLG2 two(layout, nullptr);
    GuiTest::ClearBoxes();
    two.CHECKBOX1();
    EXPECT_EQ(Title(), "Board table missing");
    EXPECT_FALSE(State(two).print);
    EXPECT_TRUE(errors.isEmpty()) << "never the central error handler";
}

TEST_F(BoardSourceTest, AdjustmentsSavedWithTheFormat)
{
    MakeQueue(10, QStringLiteral("bboards.dbf"));
    BOARDLAYOUT layout;
    layout.format.XDEV = 3;
    layout.format.FODE = QStringLiteral("3-on   ");
    QString fode;
    QList<int> startedFrom;
    TESTSEAMS::SET(AdjustmentsDialog()) = [&](WINDOW*, const QString& f, ADJUSTMENTS& a) {
        fode = f;
        startedFrom << a.NHADJ;
        a = {4, -6, 2, true};
        return true;
    };
    BIPRINTDLG2 two(layout, nullptr);
    two.PUSHBUTTON4();
    BIPRINTDLG plain(layout, nullptr);
    plain.PUSHBUTTON4();
    TESTSEAMS::DEFAULT(AdjustmentsDialog());
    EXPECT_EQ(fode, "3-on");
    EXPECT_EQ(startedFrom, (QList<int>{3, -6})) << "the second dialog opens with what the first saved";
    EXPECT_EQ(two.NSADJ, 4);
    EXPECT_EQ(two.NHADJ, -6);
    EXPECT_EQ(two.NVADJ, 2);
    EXPECT_EQ(layout.format.SDEV, 4);
    EXPECT_EQ(layout.format.XDEV, -6);
    EXPECT_EQ(layout.format.YDEV, 2);
    EXPECT_EQ(layout.upformats, 2);
}

TEST_F(BoardSourceTest, PrintFollowsTheDialog)
{
    MakeQueue(40, QStringLiteral("bboards.dbf"));
    BOARDLAYOUT layout;
    layout.setChange = true;
    layout.format.NSUB = 4;
    layout.AddNumber(2, QRect(0, 150, 150, 30));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        auto* dlg = dynamic_cast<BIPRINTDLG1*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(), "    4");
        dlg->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE("6");
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
    });
    const PRINTOUTCOME out = PRINTFROMBOARDSOURCE(layout, BOARDSOURCEKIND::CHOICE, {}, dev.get());
    GuiTest::SetModalHandler({});
    EXPECT_EQ(out.FORMS, 6);
    EXPECT_EQ(out.PAGES, 2);
    EXPECT_EQ(LiveBoards(), 40 - 6);
    QList<qint64> serials;
    for (const auto& n : layout.numbers)
        serials << n.second;
    EXPECT_EQ(serials, (QList<qint64>{1, 2, 3, 4, 5, 6}));

    // The next dialog offers what that run left.
    layout.setChange = false;
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        auto* dlg = dynamic_cast<BIPRINTDLG1*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT2"))->TEXTVALUE(), "34");
        EXPECT_EQ(dlg->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT3"))->TEXTVALUE(), "8");
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON3"))->CLICK();
    });
    EXPECT_EQ(PRINTFROMBOARDSOURCE(layout, BOARDSOURCEKIND::CHOICE, {}, dev.get()).FORMS, 0);
    GuiTest::SetModalHandler({});
}

TEST_F(BoardSourceTest, DialogsAsDrawn)
{
    MakeQueue(1296, QStringLiteral("bboards.dbf"));
    PartlyDealtQueue();
    BOARDLAYOUT layout;
    BIPRINTDLG2 two(layout, nullptr);
    BIPRINTDLG1 one(layout, nullptr);
    BIPRINTDLG plain(layout, nullptr);
    const QString dir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CVD_CAPTURE_DIR"));
    const std::pair<const DIALOGWINDOW*, QRect> dialogs[] = {
        {&two, QRect(0, 0, 263, 141)}, {&one, QRect(0, 0, 262, 120)}, {&plain, QRect(0, 0, 282, 160)}};
    int n = 0;
    for (const auto& [dlg, units] : dialogs) {
        const QImage image = CaptureWindow(dlg);
        ASSERT_FALSE(image.isNull());
        // Every control lies inside the dialog.
        const QRect area = dlg->CANVASAREA();
        EXPECT_EQ(area.size(), dlg->DIALOGUNITSTOPIXELS(units).size());
        for (CONTROL* c : dlg->CONTROLS())
            EXPECT_TRUE(area.contains(QRect(c->ORIGIN(), c->SIZE()))) << c->NAME().toStdString();
        if (!dir.isEmpty())
            image.save(QStringLiteral("%1/boardsource-%2.png").arg(dir).arg(++n));
    }
}
