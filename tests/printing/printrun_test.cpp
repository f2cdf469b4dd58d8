// The print run: jobs and pages with spooling off and on, forms per page,
// serials, where each form lands on pages of separate x and y resolution,
// the boards dealt and committed, the random pool, one PDF document per run,
// Cancel ending the whole run, and a board that cannot be dealt.
#include <gtest/gtest.h>

#include "fields/boardkind.h"
#include "printing/formprint.h"
#include "printing/printabort.h"
#include "printing/runfixture.h"
#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "render/pictures.h"
#include "support/drawhook.h"
#include "support/iofaults.h"

namespace {

class PrintRunTest : public PrintRunFixture {};

// The layout model made of one picture object (slot 1, 60 x 60 at 10,100)
// showing the file.
void LoadPictureSlot(TESTLAYOUT& layout, const QString& file)
{
    QString picture(80, QLatin1Char(' '));
    picture[71] = QLatin1Char('O');
    picture[79] = QLatin1Char('I');
    OBJECTSPEC spec(picture);
    spec.SETGEOMETRY(CANVASBOX{10, 100, 60, 60}, true);
    layout.MODEL().LOAD({{spec.TEXT()}, {file}});
}

QList<int> serialsOf(const TESTLAYOUT& layout)
{
    QList<int> out;
    for (const auto& n : layout.numbers)
        out << int(n.second);
    return out;
}

}  // namespace

TEST_F(PrintRunTest, JobsPagesAndSerials)
{
    struct Case {
        const char* name;
        int nsub, forms;
        bool spool;
        int jobs, pages;
        QList<int> formsPerPage;         // ink boxes found on each page
    } cases[] = {
        {"3 a page, 7 forms, spooling off", 3, 7, false, 3, 3, {3, 3, 1}},
        {"3 a page, 7 forms, spooling on", 3, 7, true, 1, 3, {3, 3, 1}},
        {"0 a page counts as 1", 0, 2, true, 1, 2, {1, 1}},
        {"12 a page counts as 1", 12, 2, false, 2, 2, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(20);
        TESTLAYOUT layout;
        layout.format.NSUB = c.nsub;
        layout.fillNumbers = true;
        layout.AddNumber(1, QRect(0, 0, 192, 192));
        auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(8.5, 11));
        PRINTSETTINGS settings;
        settings.LPJSPOOL = c.spool;
        settings.LPSETSIZ = true;        // no edge placement
        const PRINTORDER order = RunOrder(c.forms, QStringLiteral("1"));
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, settings);
        EXPECT_EQ(out.JOBS, c.jobs);
        EXPECT_EQ(out.PAGES, c.pages);
        EXPECT_EQ(out.FORMS, c.forms);
        EXPECT_FALSE(out.CANCELLED);
        EXPECT_EQ(layout.formviews, c.jobs) << "PREVIEW MODE before every job";
        QList<int> serials;
        for (int i = 1; i <= c.forms; ++i)
            serials << i;
        EXPECT_EQ(serialsOf(layout), serials);
        EXPECT_EQ(layout.state.NTIC, c.forms) << "the serial of the last form, not raised after it";
        EXPECT_EQ(layout.state.NLEFT, 0);
        EXPECT_EQ(layout.state.OPRNTR, nullptr);
        EXPECT_FALSE(layout.state.OBSERV.ISOPEN());
        const QList<QImage> pages = dev->PAGEIMAGES();
        ASSERT_EQ(pages.size(), c.formsPerPage.size());
        for (int p = 0; p < pages.size(); ++p) {
            // Forms are two inches square, three across from the left edge,
            // in rows upwards from the bottom of the printable area.
            int found = 0;
            for (int i = 0; i < 10; ++i) {
                const int x = 200 * (i % 3) + 100, y = pages[p].height() - (200 * (i / 3) + 100);
                if (y > 0 && qGray(pages[p].pixel(x, y)) < 128)
                    ++found;
            }
            EXPECT_EQ(found, c.formsPerPage[p]) << "page " << p + 1;
        }
        DBCLOSEALL();
    }
}

TEST_F(PrintRunTest, FormsLandOnTheirOriginsAtSeparateResolutions)
{
    MakeQueue(5);
    TESTLAYOUT layout;
    layout.fillNumbers = true;
    layout.AddNumber(1, QRect(0, 0, 192, 192));
    layout.format.ORIGINS[0] = {1.25, 1.25};
    auto dev = PRINTINGDEVICE::IMAGES(600, 300, QSizeF(4.5, 4.5));
    PRINTSETTINGS settings;              // an 8.5 x 11 sheet: no edge placement
    struct Case {
        const char* name;
        int nsadj, nhadj, nvadj;
        QRect expected;                  // ink box, y down from the printable top
    } cases[] = {
        // 1.25 inch less the quarter: 600 dots right, 300 up; 2 x 2 inches.
        {"no adjustments", 0, 0, 0, QRect(600, 1200 - 300 - 600, 1200, 600)},
        {"one inch right, half an inch down", 0, 32, -16, QRect(1200, 1200 - 150 - 600, 1200, 600)},
        {"ten percent larger, same bottom-left", 10, 0, 0, QRect(600, 1200 - 300 - 660, 1320, 660)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->CLEARPAGEIMAGES();
        PRINTORDER order;
        order.NCARDS = 1;
        order.NSADJ = c.nsadj;
        order.NHADJ = c.nhadj;
        order.NVADJ = c.nvadj;
        RUNPRINT(layout, *dev, order, settings);
        ASSERT_EQ(dev->PAGEIMAGES().size(), 1);
        const QImage page = dev->PAGEIMAGES()[0];
        EXPECT_EQ(page.size(), QSize(4 * 600, 4 * 300));
        const QRect ink = InkBox(page);
        EXPECT_NEAR(ink.left(), c.expected.left(), 1);
        EXPECT_NEAR(ink.top(), c.expected.top(), 1);
        EXPECT_NEAR(ink.right(), c.expected.right(), 2);
        EXPECT_NEAR(ink.bottom(), c.expected.bottom(), 2);
    }
}

TEST_F(PrintRunTest, EveryGridDealsItsOwnBoardAndTheDealIsWrittenAtOnce)
{
    MakeQueue(10);
    TESTLAYOUT layout;
    layout.AddGrid(3, QRect(0, 0, 90, 100));
    layout.AddGrid(7, QRect(100, 0, 90, 100));
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    layout.AddNumber(2, QRect(0, 110, 150, 30));
    int liveWhenSecondFormComposed = -1;
    layout.onNumber = [&](int serial) {
        if (serial == 8 && liveWhenSecondFormComposed < 0)
            liveWhenSecondFormComposed = LiveBoardsOnDisk();
    };
    auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(8.5, 11));
    PRINTSETTINGS settings;
    const PRINTORDER order = RunOrder(3, QStringLiteral("0007"));
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, settings);
    EXPECT_EQ(out.FORMS, 3);
    EXPECT_EQ(LiveBoards(), 10 - 6);
    // Boards reach the file as they are dealt: the second form sees the
    // first form's two boards gone (number fields come before the grids).
    EXPECT_EQ(liveWhenSecondFormComposed, 10 - 2);
    // Every number field of a form gets the same serial; serials from 7.
    const QList<QPair<int, qint64>> expected = {{2, 7}, {1, 7}, {2, 8}, {1, 8}, {2, 9}, {1, 9}};
    EXPECT_EQ(layout.numbers, expected);
}

TEST_F(PrintRunTest, TheRandomPoolHoldsDistinctNumbersOfTheRange)
{
    MakeQueue(5);
    TESTLAYOUT layout;
    layout.AddNumber(1, QRect(0, 0, 150, 30), true);
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    PRINTORDER order;
    order.NCARDS = 5;
    order.NSTART = QStringLiteral("1");
    order.NRANDFROM = 5;
    order.NRANDTO = 9;
    RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    QList<qint64> drawn;
    for (const auto& n : layout.numbers)
        drawn << n.second;
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (QList<qint64>{5, 6, 7, 8, 9}));
    // A billion-wide range costs what the quantity costs.
    layout.numbers.clear();
    order.NCARDS = 3;
    order.NRANDFROM = 1;
    order.NRANDTO = 999999999;
    RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    EXPECT_EQ(layout.state.ARA.size(), 3);
    ASSERT_EQ(layout.numbers.size(), 3);
    EXPECT_NE(layout.numbers[0].second, layout.numbers[1].second);
}

// The pool is the whole range in ascending order, shuffled by the layout's
// own SHAKE (here: reversed), and each form prints its entry.
TEST_F(PrintRunTest, TheRandomPoolIsTheWholeRangeShuffledByTheLayout)
{
    MakeQueue(5);
    TESTLAYOUT layout;
    layout.AddNumber(1, QRect(0, 0, 150, 30), true);
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    PRINTORDER order;
    order.NCARDS = 3;
    order.NSTART = QStringLiteral("100");
    order.NRANDFROM = 20;
    order.NRANDTO = 25;
    RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    ASSERT_EQ(layout.shakes.size(), 1);
    EXPECT_EQ(layout.shakes[0].POOL, (QList<qint64>{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(layout.shakes[0].TOP, 25);
    EXPECT_EQ(layout.shakes[0].COUNT, 6);
    EXPECT_EQ(layout.state.ARA, (QList<qint64>{25, 24, 23, 22, 21, 20}));
    const QList<QPair<int, qint64>> printed = {{1, 25}, {1, 24}, {1, 23}};
    EXPECT_EQ(layout.numbers, printed);

    // Without a random field nothing is shuffled and the pool stays.
    TESTLAYOUT serial;
    serial.AddNumber(1, QRect(0, 0, 150, 30), false);
    serial.state.ARA = {7};
    RUNPRINT(serial, *dev, order, PRINTSETTINGS{});
    EXPECT_TRUE(serial.shakes.isEmpty());
    EXPECT_EQ(serial.state.ARA, (QList<qint64>{7}));
}

// Each square takes the item at its value's place in the column's usable
// items; a value beyond them (or 0) deals a blank square and reads nothing
// past the column.
TEST_F(PrintRunTest, ABoardValueBeyondItsColumnDealsABlankSquare)
{
    TESTLAYOUT layout;
    layout.columns[2] = layout.columns[2].mid(0, 10);    // column 3 keeps items 1-10
    BOARD board{};
    for (int n = 0; n < 25; ++n)
        board[size_t(n)] = 15 * (n / 5) + n % 5 + 1;
    board[10] = 31 + 12;         // item 13 of column 3: beyond its 10 items
    board[11] = 35;              // item 5 of column 3
    board[0] = 0;                // no item of column 1
    board[24] = 75;              // item 15 of column 5
    const BOARDARRAY items = DealtBoardItems(board, layout, QString());
    ASSERT_EQ(items.size(), 25);
    EXPECT_EQ(items[0], SETITEM{});
    EXPECT_EQ(items[1].TEXT, QStringLiteral("2"));
    EXPECT_EQ(items[10], SETITEM{});
    EXPECT_EQ(items[11].TEXT, QStringLiteral("35"));
    EXPECT_EQ(items[24].TEXT, QStringLiteral("75"));
    EXPECT_TRUE(items[12].IMAGEFILE.endsWith(QStringLiteral("freespot.bmp")));
    EXPECT_EQ(items[12].IMAGESPEC, FreePrintImageSpec());
    // No board (the queue at its end): 25 empty squares, the free one too.
    EXPECT_EQ(DealtBoardItems(std::nullopt, layout, QString()), BOARDARRAY(25));
}

TEST_F(PrintRunTest, CancelEndsTheWholeRunAlsoWithAJobAPage)
{
    MakeQueue(10);
    TESTLAYOUT layout;
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    // The operator clicks Cancel in the abort box while form 2 is composed.
    // The job is let go at once, but the run goes on until it has ended: the
    // layout must not close under it.
    bool runningAfterCancel = false;
    layout.onNumber = [&](int serial) {
        if (serial != 2)
            return;
        for (WINDOW* w : layout.OWNEDWINDOWS())
            if (auto* box = dynamic_cast<PRINTABORT*>(w))
                if (!box->ISDESTROYED())
                    static_cast<PUSHBUTTON*>(box->CONTROLBYID(101))->CLICK();
        EXPECT_EQ(layout.state.OPRNTR, nullptr);
        runningAfterCancel = layout.state.RUNNING;
    };
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    const PRINTORDER order = RunOrder(5, QStringLiteral("1"));
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});   // spooling off
    EXPECT_TRUE(out.CANCELLED);
    // Form 2 is composed before its job starts: the Cancel clicked meanwhile
    // starts no job for it.
    EXPECT_EQ(out.JOBS, 1) << "no job starts after Cancel";
    EXPECT_EQ(serialsOf(layout), (QList<int>{1, 2}));
    EXPECT_EQ(dev->PAGEIMAGES().size(), 1) << "the cancelled page is dropped";
    EXPECT_EQ(LiveBoards(), 10 - 1) << "the cancelled form deals no board";
    EXPECT_EQ(layout.state.OPRNTR, nullptr);
    EXPECT_TRUE(runningAfterCancel);
    EXPECT_FALSE(layout.state.RUNNING);
}

TEST_F(PrintRunTest, ABoardThatCannotBeDealtStopsTheRun)
{
    MakeQueue(4);
    {
        // Board 3 was made for a larger set: item 20 of column B.
        DBSERVER t(P("boards.dbf"), false);
        t.GOTO(3);
        t.FIELDPUT(QStringLiteral("B2"), 20);
        t.CLOSE();
    }
    TESTLAYOUT layout;
    layout.AddGrid(1, QRect(0, 0, 90, 100));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    const PRINTORDER order = RunOrder(4);
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
    EXPECT_EQ(out.FORMS, 2) << "the spoiled form is not counted";
    EXPECT_FALSE(out.ERROR.isEmpty());
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("column B"))) << out.ERROR.toStdString();
    EXPECT_EQ(LiveBoards(), 2);
}

TEST_F(PrintRunTest, APdfRunIsOneDocumentWithItsSerials)
{
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    MakeQueue(10);
    TESTLAYOUT layout;
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    auto dev = PRINTINGDEVICE::PDF(P("run.pdf"));
    const PRINTORDER order = RunOrder(3, QStringLiteral("1"));
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});   // spooling off
    EXPECT_EQ(out.JOBS, 1);
    EXPECT_EQ(PdfPageCount(P("run.pdf")), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfPageText(P("run.pdf"), page);
        EXPECT_TRUE(text.contains(QStringLiteral("Serial %1").arg(page))) << text.toStdString();
        // The card grid stays text: its headers and numbers are in the PDF.
        EXPECT_TRUE(text.contains(QStringLiteral("B"))) << text.toStdString();
    }
}

namespace {

// A layout whose every form is a picture blended over a black frame, as a
// background picture lies over what is beneath it.
class BlendedLayout : public TESTLAYOUT {
public:
    HMETAFILE METAGET(int) override
    {
        auto form = std::make_shared<METAFILE>();
        DC dc(form.get(), QSize(500, 500));
        dc.Rectangle(10, 10, 200, 200);
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(QColor(255, 255, 128));
        dc.DrawPicture(0, 0, 300, 300, PICTURE(picture), ROP::AND);
        dc.End();
        return form;
    }
};

}  // namespace

TEST_F(PrintRunTest, AFormThatCannotBeComposedStopsTheRunAfterIt)
{
    BlendedLayout layout;
    auto dev = PRINTINGDEVICE::PDF(P("blend.pdf"));
    const PRINTORDER order = RunOrder(6);
    PRINTSETTINGS spooled;
    spooled.LPJSPOOL = true;
    {
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, spooled);
        EXPECT_EQ(out.FORMS, 6);
        EXPECT_TRUE(out.ERROR.isEmpty()) << out.ERROR.toStdString();
    }
    FailCompositionsForTests(1);
    auto dev2 = PRINTINGDEVICE::PDF(P("blend2.pdf"));
    const PRINTOUTCOME out = RUNPRINT(layout, *dev2, order, spooled);
    FailCompositionsForTests(0);
    // The form is on the page without its picture: counted, and the run
    // goes no further.
    EXPECT_EQ(out.FORMS, 1);
    EXPECT_EQ(out.PAGES, 1);
    EXPECT_TRUE(out.ERROR.contains(QStringLiteral("not enough memory"))) << out.ERROR.toStdString();
    EXPECT_FALSE(out.CANCELLED);
}

// Two instances of the program on one data folder: a run holds the queue for
// itself, so a second queue on the same file is refused with a clear message
// (the dialog's count at Print too) and, once the first has ended, deals on
// from the first board it left.
TEST_F(PrintRunTest, TwoQueuesOnOneFileNeverDealTheSameBoard)
{
    MakeQueue(6);
    const COLUMNCOUNTS counts{15, 15, 15, 15, 15};
    BOARDQUEUE a, b;
    QString error;
    ASSERT_TRUE(a.OPEN(&error)) << error.toStdString();
    EXPECT_EQ(a.LEFT(), 6);
    EXPECT_FALSE(b.OPEN(&error));
    EXPECT_FALSE(b.ISOPEN());
    EXPECT_EQ(error, BoardQueueBusyText());
    const std::optional<BOARD> first = a.DEAL(counts), second = a.DEAL(counts);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(a.LEFT(), 4);
    const QUEUEFILL busy = CountBoardQueue();
    EXPECT_FALSE(busy.OK);
    EXPECT_EQ(busy.TITLE, BoardQueueBusyTitle());
    a.CLOSE();

    ASSERT_TRUE(b.OPEN(&error)) << error.toStdString();
    EXPECT_EQ(b.LEFT(), 4);
    const std::optional<BOARD> third = b.DEAL(counts);
    ASSERT_TRUE(third);
    EXPECT_EQ((*first)[0], 1);
    EXPECT_EQ((*second)[0], 2);
    EXPECT_EQ((*third)[0], 3) << "the first board the other run left";
    b.CLOSE();
    const QUEUEFILL left = CountBoardQueue();
    EXPECT_TRUE(left.OK);
    EXPECT_EQ(left.RECORDS, 3);
}

// A second Print while a run is printing (another instance) prints and deals
// nothing and says why; the first run prints all its forms.
TEST_F(PrintRunTest, ASecondRunWhileOneIsPrintingPrintsNothingAndSaysSo)
{
    MakeQueue(10);
    TESTLAYOUT first, second;
    first.AddGrid(2, QRect(0, 0, 90, 100));
    first.AddNumber(1, QRect(0, 150, 150, 30));
    second.AddGrid(1, QRect(0, 0, 90, 100));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    auto dev2 = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    const PRINTORDER order = RunOrder(3, QStringLiteral("1"));
    PRINTOUTCOME inner;
    bool ran = false;
    first.onNumber = [&](int serial) {
        if (serial == 2 && !ran) {
            ran = true;
            inner = RUNPRINT(second, *dev2, order, PRINTSETTINGS{});
        }
    };
    const PRINTOUTCOME out = RUNPRINT(first, *dev, order, PRINTSETTINGS{});
    ASSERT_TRUE(ran);
    EXPECT_EQ(out.FORMS, 3);
    EXPECT_TRUE(out.ERROR.isEmpty()) << out.ERROR.toStdString();
    EXPECT_EQ(inner.FORMS, 0);
    EXPECT_EQ(inner.JOBS, 0);
    EXPECT_EQ(inner.ERROR, BoardQueueBusyText());
    EXPECT_TRUE(dev2->PAGEIMAGES().isEmpty());
    EXPECT_EQ(LiveBoards(), 10 - 3) << "only the first run dealt";
}

// A queue that cannot give a form all its boards stops the run before that
// form: it is neither printed with empty grids nor counted, and deals none.
TEST_F(PrintRunTest, AQueueThatRunsOutStopsTheRunInsteadOfPrintingEmptyBoards)
{
    for (const bool spool : {false, true}) {
        SCOPED_TRACE(spool ? "spooled" : "a job a page");
        MakeQueue(5);
        TESTLAYOUT layout;
        layout.AddGrid(1, QRect(0, 0, 60, 60));
        layout.AddGrid(2, QRect(60, 0, 60, 60));
        layout.AddGrid(3, QRect(120, 0, 60, 60));
        auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
        PRINTSETTINGS settings;
        settings.LPJSPOOL = spool;
        const PRINTORDER order = RunOrder(3);
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, settings);
        EXPECT_EQ(out.FORMS, 1);
        EXPECT_FALSE(out.CANCELLED);
        EXPECT_TRUE(out.ERROR.contains(QStringLiteral("ran out"))) << out.ERROR.toStdString();
        EXPECT_TRUE(out.ERROR.contains(QStringLiteral("form 2"))) << out.ERROR.toStdString();
        EXPECT_EQ(LiveBoards(), 2) << "the form that could not be filled dealt none";
        EXPECT_FALSE(layout.state.OBSERV.ISOPEN());
        DBCLOSEALL();
    }
}

// A form whose objects overhang its canvas (a card grid taller than the form)
// is cut at its own rectangle on the page and never draws over its neighbour.
TEST_F(PrintRunTest, AFormNeverDrawsOutsideItsRectangle)
{
    MakeQueue(5);
    TESTLAYOUT layout;
    layout.fillNumbers = true;
    layout.AddNumber(1, QRect(20, -100, 150, 150));     // 100 pixels below the canvas
    layout.format.ORIGINS[0] = {1.25, 1.25};
    auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(4.5, 4.5));
    PRINTSETTINGS settings;
    const PRINTORDER order = RunOrder(1);
    RUNPRINT(layout, *dev, order, settings);
    ASSERT_EQ(dev->PAGEIMAGES().size(), 1);
    const QImage page = dev->PAGEIMAGES()[0];
    // The form: one inch from the left and bottom of the printable area, two
    // inches square.
    const QRect form(100, page.height() - 100 - 200, 200, 200);
    const QRect ink = InkBox(page);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(form.adjusted(-1, -1, 1, 1).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GE(ink.bottom(), form.bottom() - 1) << "the overhanging box is drawn up to the form's edge";
}

TEST_F(PrintRunTest, TheFormTellsItsObjectsByTheirDescriptorsKindLetter)
{
    TESTLAYOUT layout;
    layout.AddGrid(1, QRect(0, 0, 90, 100));
    layout.AddNumber(2, QRect(0, 150, 150, 30));
    // A blank descriptor is no object of the form, whatever was there; a
    // descriptor whose letter is of no kind neither.
    layout.SetSlot(3, QString(80, QLatin1Char(' ')), QRect(100, 0, 90, 100));
    layout.SetSlot(4, QString(79, QLatin1Char(' ')) + QLatin1Char('Q'), QRect(100, 0, 90, 100));
    // A picture: a frame picture by column 74, its layer from column 72.
    QString frame(80, QLatin1Char(' '));
    frame[71] = QLatin1Char('O');
    frame[73] = QLatin1Char('T');
    frame[79] = QLatin1Char('I');
    layout.SetSlot(5, frame, QRect(0, 0, 10, 10));
    const QList<FORMSLOT> form = FormSlots(layout.DOCUMENT());
    ASSERT_EQ(form.size(), 42);
    ASSERT_NE(form[0].KIND, nullptr);
    EXPECT_EQ(form[0].KIND, LAYOUTKINDS::OF(QLatin1Char('B')));
    EXPECT_EQ(form[1].KIND, LAYOUTKINDS::OF(QLatin1Char('N')));
    EXPECT_EQ(form[2].KIND, nullptr);
    EXPECT_EQ(form[3].KIND, nullptr);
    EXPECT_EQ(form[4].KIND, LAYOUTKINDS::OF(QLatin1Char('I')));
    EXPECT_TRUE(ImageIsFrame(form[4].SPEC));
    EXPECT_EQ(form[4].SPEC.COLUMN(72), QLatin1Char('O'));
    EXPECT_FALSE(form[4].DRAWABLE) << "its file is missing";
}

// Every object of a form is drawn from the layout model: a picture from its
// file, a rich-text field from its rich text with its background colour, a
// rotatable text from its slot text, a number field and a card grid from
// their descriptors; none of them has a control.
TEST_F(PrintRunTest, AFormIsDrawnFromTheLayoutModelAlone)
{
    MakeQueue(2);
    TESTLAYOUT layout;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(P(QStringLiteral("assets/red.bmp")), "BMP"));
    QString picture(80, QLatin1Char(' '));
    picture[71] = QLatin1Char('O');
    picture[79] = QLatin1Char('I');
    layout.SetSlot(1, picture, QRect(10, 100, 60, 60));
    layout.MODEL().SLOTS.AT(1).FILE = P(QStringLiteral("assets/red.bmp"));
    QString rich(80, QLatin1Char(' '));
    rich.replace(42, 9, QStringLiteral("  0  0255"));      // a blue background
    rich[79] = QLatin1Char('R');
    layout.SetSlot(2, rich, QRect(100, 10, 80, 60));
    layout.MODEL().SLOTS.AT(2).RICH = LAYOUTDOC::NEWRICHTEXT(OBJECTSPEC(rich));
    layout.MODEL().SLOTS.AT(2).RICH->VALUE(QStringLiteral("Hello"));
    layout.AddNumber(3, QRect(10, 10, 80, 30));
    QString grid(79, QLatin1Char(' '));
    grid += QLatin1Char('B');
    layout.SetSlot(4, grid, QRect(100, 100, 80, 80));
    ASSERT_EQ(layout.__GETNUMBOARDS(), 1);

    QImage form(192, 192, QImage::Format_RGB32);
    form.fill(Qt::white);
    ASSERT_TRUE(layout.state.OBSERV.OPEN());
    {
        DC dc(&form);
        DrawForm(layout, dc, 7);
    }
    layout.state.OBSERV.CLOSE();
    auto box = [&](auto test, QRect within) {
        QRect r;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                if (test(form.pixel(x, y)))
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    // The picture stretched over its box, 2 pixels above it (y down).
    EXPECT_EQ(box([](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }, form.rect()),
              QRect(11, 192 - 160 - 2, 60, 60));
    // The field's colour fills its box less 2 pixels left, right and at the
    // bottom, 2 pixels above it; its text lies on it.
    const QRect blue =
        box([](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }, QRect(0, 100, 192, 92));
    EXPECT_EQ(blue, QRect(102, 192 - 70 - 2, 76, 60));
    EXPECT_TRUE(box([](QRgb c) { return qGray(c) < 40; }, blue).isValid()) << "the text on its colour";
    // The number field (the stand-in's serial) and the card grid's dealt card.
    ASSERT_EQ(layout.numbers.size(), 1);
    EXPECT_EQ(layout.numbers[0], qMakePair(3, qint64(7)));
    EXPECT_TRUE(box([](QRgb c) { return qGray(c) < 128; }, QRect(100, 192 - 180, 80, 80)).isValid());
}

// A scanned picture saved under a name typed with the extension of another
// format ("scan1.jpg") holds a BMP picture: the loaded layout finds it and
// the form prints it, read by its content.
TEST_F(PrintRunTest, APictureNamedAsAJpgHoldingABmpPrints)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(_SAVEDIBASBMP(PACKEDDIB::FromImage(red), P(QStringLiteral("assets/scan1.jpg"))));
    TESTLAYOUT layout;
    LoadPictureSlot(layout, QStringLiteral("assets\\scan1.jpg"));
    ASSERT_EQ(ResolvePath(layout.MODEL().PICTUREFILE(1)), ResolvePath(P(QStringLiteral("assets/scan1.jpg"))));

    QImage form(192, 192, QImage::Format_RGB32);
    form.fill(Qt::white);
    {
        DC dc(&form);
        DrawForm(layout, dc, 1);
    }
    QRect redBox;
    for (int y = 0; y < form.height(); ++y)
        for (int x = 0; x < form.width(); ++x)
            if (qRed(form.pixel(x, y)) > 200 && qGreen(form.pixel(x, y)) < 60 && qBlue(form.pixel(x, y)) < 60)
                redBox |= QRect(x, y, 1, 1);
    EXPECT_EQ(redBox, QRect(11, 192 - 160 - 2, 60, 60));
}

// A picture whose file cannot be looked at while the run prints would print
// as no picture although it may be there: the form that shows it is not
// printed, the run stops saying which file and why, and its boards go back.
TEST_F(PrintRunTest, APictureThatCannotBeLookedAtStopsTheRunBeforeItsForm)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(_SAVEDIBASBMP(PACKEDDIB::FromImage(red), P(QStringLiteral("assets/scan1.bmp"))));
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the picture's looks fail" : "a sound run");
        MakeQueue(4);
        TESTLAYOUT layout;
        LoadPictureSlot(layout, QStringLiteral("assets\\scan1.bmp"));
        layout.AddGrid(2, QRect(0, 0, 90, 100));
        auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
        PRINTOUTCOME out;
        {
            std::optional<iofaults::FailingLookup> fault;
            if (failing)
                fault.emplace("scan1.bmp", iofaults::LOOK);
            out = RUNPRINT(layout, *dev, RunOrder(4), PRINTSETTINGS{});
        }
        EXPECT_EQ(out.FORMS, failing ? 0 : 4);
        EXPECT_EQ(LiveBoards(), failing ? 4 : 0) << "the boards of forms not printed go back";
        if (failing) {
            EXPECT_TRUE(out.ERROR.contains(QStringLiteral("Form 1 would print without a picture")))
                << out.ERROR.toStdString();
            EXPECT_TRUE(out.ERROR.contains(QStringLiteral("scan1.bmp"))) << out.ERROR.toStdString();
        } else {
            EXPECT_TRUE(out.ERROR.isEmpty()) << out.ERROR.toStdString();
        }
    }
}

// The recorded parts of a run belong to that run: what a form's painters keep
// is there for every later form of the run and gone when the run ends, so
// that the next run (of a layout changed meanwhile) records anew.
TEST_F(PrintRunTest, ARunsRecordedPartsLastForThatRunOnly)
{
    TESTLAYOUT layout;
    layout.AddNumber(1, QRect(0, 0, 150, 30));
    layout.state.RECORDS.BYSLOT.insert(9, std::make_shared<const METAFILE>());
    QList<int> kept;
    layout.onNumber = [&](int serial) {
        PAINTRECORDS& records = layout.state.RECORDS;
        kept << int(records.BYSLOT.size());
        records.BYSLOT.insert(serial, std::make_shared<const METAFILE>());
    };
    auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(8.5, 11));
    PRINTSETTINGS settings;
    const PRINTORDER order = RunOrder(3, QStringLiteral("1"));
    RUNPRINT(layout, *dev, order, settings);
    // Nothing from before the run; each form sees what the earlier ones kept.
    EXPECT_EQ(kept, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(layout.state.RECORDS.BYSLOT.isEmpty());
}
