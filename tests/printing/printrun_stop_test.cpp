// A run that stops before every form asked for is printed keeps what it
// printed: the board queue running out, a board that does not fit the set and
// a form whose blended picture cannot be composed. The PDF holds exactly the
// forms the run counts (no second job replaces it, no empty page follows the
// last form), and the boards deleted from boards.dbf are exactly theirs.
#include <gtest/gtest.h>

#include "printing/formprint.h"
#include "printing/runfixture.h"
#include "support/drawhook.h"

namespace {

class PrintRunStopTest : public PrintRunFixture {};

// The serials printed on each page of the PDF ("Serial n" of the test
// layout's number field).
QList<QList<int>> pdfSerials(const QString& pdf, int pages)
{
    QList<QList<int>> out;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfPageText(pdf, page);
        QList<int> serials;
        auto it = QRegularExpression("Serial (\\d+)").globalMatch(text);
        while (it.hasNext())
            serials << it.next().captured(1).toInt();
        out << serials;
    }
    return out;
}

// Deleted records of boards.dbf, in record order (1-based).
QList<int> deletedRecords(const QString& file)
{
    DBSERVER t(file, true, true);
    QList<int> out;
    SETDELETED(false);
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        if (t.DELETED())
            out << t.RECNO();
    SETDELETED(true);
    return out;
}

QList<int> firstRecords(int n)
{
    QList<int> out;
    for (int k = 1; k <= n; ++k)
        out << k;
    return out;
}

}  // namespace

TEST_F(PrintRunStopTest, AQueueThatRunsOutLeavesAPdfOfExactlyTheFormsCounted)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    struct Case {
        const char* name;
        int nsub, boards, grids, asked;
        bool spool;
        int forms;
        QList<int> perPage;              // forms on each page of the PDF
    } cases[] = {
        {"30 boards, 3 grids, 100 asked", 1, 30, 3, 100, false, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"spooling on", 1, 30, 3, 100, true, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"3 a page, the queue ends with a full page", 3, 12, 2, 9, false, 6, {3, 3}},
        {"3 a page, the queue ends mid-page", 3, 8, 2, 9, false, 4, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(c.boards);
        TESTLAYOUT layout;
        layout.format.NSUB = c.nsub;
        for (int g = 0; g < c.grids; ++g)
            layout.AddGrid(2 + g, QRect(60 * g, 0, 60, 60));
        layout.AddNumber(1, QRect(0, 150, 150, 30));
        const QString pdf = P(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        auto dev = PRINTINGDEVICE::PDF(pdf);
        const PRINTORDER order = RunOrder(c.asked, QStringLiteral("1"));
        PRINTSETTINGS settings;
        settings.LPJSPOOL = c.spool;
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, settings);
        EXPECT_EQ(out.FORMS, c.forms);
        EXPECT_EQ(out.JOBS, 1) << "no second job on the PDF file";
        EXPECT_TRUE(out.ERROR.contains(QStringLiteral("form %1 ").arg(c.forms + 1))) << out.ERROR.toStdString();
        const int pages = PdfPageCount(pdf);
        ASSERT_EQ(pages, c.perPage.size());
        const QList<QList<int>> serials = pdfSerials(pdf, pages);
        int next = 1;
        for (int p = 0; p < pages; ++p) {
            QList<int> expected;
            for (int k = 0; k < c.perPage[p]; ++k)
                expected << next++;
            EXPECT_EQ(serials[p], expected) << "page " << p + 1;
        }
        DBCLOSEALL();
        EXPECT_EQ(deletedRecords(P("boards.dbf")), firstRecords(c.forms * c.grids))
            << "the boards deleted are those of the forms printed";
    }
}

// A board that does not fit the set on the second grid of form 2: the board
// form 2 dealt to its first grid goes back into the queue, and the next run
// deals it first.
TEST_F(PrintRunStopTest, TheBoardsOfAFormNotPrintedGoBackIntoTheQueue)
{
    MakeQueue(6);
    {
        DBSERVER t(P("boards.dbf"), false);
        t.GOTO(4);
        t.FIELDPUT(QStringLiteral("B2"), 20);   // item 20 of column B
        t.CLOSE();
    }
    TESTLAYOUT layout;
    layout.AddGrid(1, QRect(0, 0, 90, 100));
    layout.AddGrid(2, QRect(90, 0, 90, 100));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    const PRINTORDER order = RunOrder(3);
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    EXPECT_EQ(out.FORMS, 1);
    EXPECT_EQ(dev->PAGEIMAGES().size(), 1) << "no page for the form that was not printed";
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("column B"))) << out.ERROR.toStdString();
    DBCLOSEALL();
    EXPECT_EQ(deletedRecords(P("boards.dbf")), QList<int>({1, 2}));
    BOARDQUEUE queue;
    ASSERT_TRUE(queue.OPEN());
    EXPECT_EQ(queue.LEFT(), 4);
    const std::optional<BOARD> next = queue.DEAL(COLUMNCOUNTS{15, 15, 15, 15, 15});
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)[0], 3) << "board 3 is dealt again";
}

namespace {

// The test layout's forms under a picture blended over all of them.
class BlendedGrids : public TESTLAYOUT {
public:
    HMETAFILE METAGET(int serial) override
    {
        HMETAFILE inner = PRINTSOURCE::METAGET(serial);
        if (!inner)
            return inner;
        auto form = std::make_shared<METAFILE>();
        DC dc(form.get(), QSize(endX, topY));
        dc.PlayMetafile(*inner, 0, 0, endX, topY);
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(QColor(255, 255, 128));
        dc.DrawPicture(0, 0, endX, topY, PICTURE(picture), ROP::AND);
        dc.End();
        return form;
    }
};

}  // namespace

// No memory to compose the blended picture of form 1: the form is on the
// page without it and its boards are dealt, so it is counted and its boards
// stay deleted; the run stops there and says so.
TEST_F(PrintRunStopTest, AFormPrintedWithoutItsBlendedPictureIsCountedWithItsBoards)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    MakeQueue(20);
    BlendedGrids layout;
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    layout.AddGrid(3, QRect(90, 0, 90, 100));
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    const QString pdf = P(QStringLiteral("blend.pdf"));
    auto dev = PRINTINGDEVICE::PDF(pdf);
    const PRINTORDER order = RunOrder(5, QStringLiteral("1"));
    FailCompositionsForTests(1);
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    FailCompositionsForTests(0);
    EXPECT_EQ(out.FORMS, 1);
    EXPECT_EQ(out.JOBS, 1);
    EXPECT_FALSE(out.CANCELLED);
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("not enough memory to compose form 1"))) << out.ERROR.toStdString();
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("printed without it"))) << out.ERROR.toStdString();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(pdfSerials(pdf, 1), QList<QList<int>>({{1}}));
    DBCLOSEALL();
    EXPECT_EQ(deletedRecords(P("boards.dbf")), firstRecords(2));
}

// With a printer queue each page is a job of its own when spooling is off:
// the run stops after the last page it could fill and starts no job for a
// form it cannot print.
TEST_F(PrintRunStopTest, AJobAPageStartsNoJobForAFormThatCannotBePrinted)
{
    MakeQueue(5);
    TESTLAYOUT layout;
    layout.AddGrid(1, QRect(0, 0, 60, 60));
    layout.AddGrid(2, QRect(60, 0, 60, 60));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    const PRINTORDER order = RunOrder(4);
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    EXPECT_EQ(out.FORMS, 2);
    EXPECT_EQ(out.JOBS, 2);
    EXPECT_EQ(out.PAGES, 2);
    EXPECT_EQ(dev->PAGEIMAGES().size(), 2);
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("form 3 needs 2 boards and 1 board is left")))
        << out.ERROR.toStdString();
    DBCLOSEALL();
    EXPECT_EQ(deletedRecords(P("boards.dbf")), firstRecords(4));
}

// The text of the box "Printing stopped" when the queue runs out: a count of
// one is one board, on both sides.
TEST(BoardQueueRanOutText, OneIsOneBoard)
{
    const struct {
        int form, grids, left;
        const char* says;
    } cases[] = {
        {3, 1, 0, "form 3 needs 1 board and none is left."},
        {1, 1, 0, "form 1 needs 1 board and none is left."},
        {3, 2, 1, "form 3 needs 2 boards and 1 board is left."},
        {4, 3, 2, "form 4 needs 3 boards and 2 boards are left."},
        {2, 12, 0, "form 2 needs 12 boards and none is left."},
    };
    for (const auto& c : cases) {
        const QString text = BoardQueueRanOut(c.form, c.grids, c.left);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The board queue boards.dbf ran out: ") + QLatin1String(c.says)))
            << text.toStdString();
    }
}

// What a stopped run says it printed: nothing before the first form of the
// run, the forms before any later one.
TEST(StoppedRunText, SaysWhatWasPrinted)
{
    const QStringList faults{QStringLiteral("assets\\100%.bmp cannot be looked at")};
    const struct {
        QString text;
        const char* ends;
    } cases[] = {
        {BoardQueueRanOut(1, 1, 0), "left. No form was printed."},
        {BoardQueueRanOut(3, 1, 0), "left. Form 3 and the forms after it were not printed; the forms before it were."},
        {PictureNotSeen(1, faults), "looked at. No form was printed."},
        {PictureNotSeen(2, faults), "looked at. Form 2 and the forms after it were not printed; the forms before it were."},
        {CompositionFailed(1), "form 1 was printed without it, and the forms after it were not printed."},
        {CompositionFailed(4), "The forms before it were printed whole; the forms after it were not printed."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.text.endsWith(QLatin1String(c.ends))) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(QStringLiteral(".."))) << c.text.toStdString();
    }
    // A file name is never read as a place for an argument.
    EXPECT_TRUE(PictureNotSeen(2, faults).contains(QStringLiteral("100%.bmp")));
}
