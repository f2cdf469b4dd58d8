// The caller's "P&rint": the list choice, the session's call list and the
// complete randomized call list printed into PDF files and read back with
// pdftotext and pdftoppm (poppler-utils).
#include "caller/caller.h"
#include "support/seams.h"
#include "fixture.h"

#include "caller/calllist_print.h"
#include "platform/print/print.h"
#include "printing/printoutput.h"
#include "printing/privatecups.h"
#include "sets/listing/fixture.h"   // ReadPdf
#include "support/dbfbytes.h"
#include "support/iofaults.h"
#include "support/pictures.h"

#include <QColor>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Inches from the printable area's left and bottom edges (a quarter inch in
// from the paper's) to PDF points from the page's left and top.
double Px(double inches)
{
    return (0.25 + inches) * 72;
}
double Py(double inches, double pageHeight)
{
    return pageHeight - (0.25 + inches) * 72;
}

bool HavePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty()
           && !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

class CallListTest : public CallerTest {
protected:
    void SetUp() override
    {
        CallerTest::SetUp();
        pdfPath = root + "calls.pdf";
        TESTSEAMS::SET(BINGOCALLER::PRINTDEVICE()) = [this] {
            ++devicesMade;
            auto dev = PRINTINGDEVICE::PDF(pdfPath);
            dev->SETPAPERSIZE(int(paperInches * 254 + 0.5), 2159);
            return dev;
        };
    }
    void TearDown() override
    {
        GuiTest::SetModalHandler({});
        CallerTest::TearDown();
    }
    // "P&rint" with the list choice answered: the boxes clicked in order,
    // then "&Print" (or the button given); the dialog's state is kept.
    void Print(BINGOCALLER* w, const QStringList& clicks, const QString& button = "PUSHBUTTON1")
    {
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            auto* dlg = dynamic_cast<DLGPRINTLIST*>(d);
            if (!dlg)
                return;
            choiceCaption = dlg->CAPTION();
            ticked.clear();
            for (const QString& c : clicks) {
                CHECKBOX* box = dlg->CONTROLNAMED<CHECKBOX>(c);
                ASSERT_NE(box, nullptr);
                box->CHECKED(!box->CHECKED());   // the automatic box toggles itself
                CONTROLEVENT e;
                e.CONTROL_ = box;
                e.ID = box->CONTROLID();
                e.NAME = c;
                dlg->BUTTONCLICK(e);
            }
            ticked << dlg->SESSIONBOX()->CHECKED() << dlg->COMPLETEBOX()->CHECKED();
            dlg->CONTROLNAMED<PUSHBUTTON>(button)->CLICK();
        });
        Click(w, "PUSHBUTTON3");
        GuiTest::SetModalHandler({});
    }
    // The page as an image at `dpi`.
    QImage Page(int page, int dpi)
    {
        QProcess p;
        const QString out = root + QString("page%1").arg(page);
        p.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-f", QString::number(page), "-l",
                             QString::number(page), "-singlefile", pdfPath, out});
        p.waitForFinished(60000);
        return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
    }

    QString pdfPath;
    double paperInches = 11.0;   // printable height 10.5
    int devicesMade = 0;
    QString choiceCaption;
    QList<bool> ticked;
};

} // namespace

TEST_F(CallListTest, TheListChoiceKeepsOneBoxTickedAndCancelPrintsNothing)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        QStringList clicks;
        QString button;
        QList<bool> ticked;
        int result;
    } cases[] = {
        {{}, "PUSHBUTTON3", {true, false}, 0},
        {{"CHECKBOX2"}, "PUSHBUTTON3", {false, true}, 0},
        {{"CHECKBOX2", "CHECKBOX2"}, "PUSHBUTTON3", {false, true}, 0},
        {{"CHECKBOX1"}, "PUSHBUTTON3", {true, false}, 0},
        {{"CHECKBOX2", "CHECKBOX1"}, "PUSHBUTTON3", {true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.join(",").toStdString());
        int result = -1;
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            auto* dlg = dynamic_cast<DLGPRINTLIST*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->CAPTION(), "Print Call List");
            EXPECT_EQ(dlg->COMPLETEBOX()->TEXTVALUE(), "Print a complete randomized call list for seleted set.");
            for (const QString& name : c.clicks) {
                CHECKBOX* box = dlg->CONTROLNAMED<CHECKBOX>(name);
                box->CHECKED(!box->CHECKED());
                CONTROLEVENT e;
                e.CONTROL_ = box;
                e.NAME = name;
                dlg->BUTTONCLICK(e);
            }
            EXPECT_EQ(QList<bool>({dlg->SESSIONBOX()->CHECKED(), dlg->COMPLETEBOX()->CHECKED()}), c.ticked);
            dlg->CONTROLNAMED<PUSHBUTTON>(c.button)->CLICK();
            result = dlg->RESULT();
        });
        Click(w, "PUSHBUTTON3");
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(devicesMade, 5);
    EXPECT_FALSE(QFile::exists(pdfPath));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(CallListTest, TheSessionListWithoutPicksOnlyWarns)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    Print(w, {});
    EXPECT_EQ(choiceCaption, "Print Call List");
    EXPECT_EQ(ticked, QList<bool>({true, false}));
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "No Items Called");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "There are no called items to Print.");
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(CallListTest, TheSessionListPrintsEveryCalledLineAndGoesOnOnTheNextPage)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    for (int n = 1; n <= 75; ++n)
        ASSERT_GT(ShakeAndPick(w, n % 5 + 1), 0);
    const QStringList lines = Lines(w);
    // A 6-inch sheet: printable 5.5 inches, the first line at 4.5, 22 lines a
    // column, 44 a page: lines 45 to 75 on a second page.
    paperInches = 6.0;
    Print(w, {});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(w->LIST()->CURRENTITEMNO(), 75);
    const PDFTEXT pdf = ReadPdf(pdfPath);
    ASSERT_EQ(pdf.PAGES, 2);
    const double h = pdf.PAGEHEIGHT;
    EXPECT_EQ(pdf.Find("Bingo").size(), 2u);
    EXPECT_TRUE(pdf.PageText(2).startsWith("Bingo Call List 12/14/2026 - 17:01:02"))
        << pdf.PageText(2).toStdString();
    for (int n = 1; n <= 75; ++n) {
        SCOPED_TRACE(n);
        const auto number = pdf.Find(QString("%1.").arg(n));
        ASSERT_EQ(number.size(), 1u);
        const int k = (n - 1) % 44;
        const double x = k < 22 ? 0 : 4.25;
        EXPECT_EQ(number[0].PAGE, n <= 44 ? 1 : 2);
        EXPECT_LT(number[0].XMAX, Px(x + 0.3));
        EXPECT_GT(number[0].XMAX, Px(x + 0.3) - 12);
        EXPECT_NEAR(number[0].YMAX, Py(4.5 - 0.187 * (k % 22), h), 4);
        // The line as the list shows it, from x + 0.3 on the same baseline.
        const QStringList words = lines[n - 1].split(' ', Qt::SkipEmptyParts);
        QList<PDFWORD> row;
        for (const PDFWORD& word : pdf.WORDS)
            if (word.PAGE == number[0].PAGE && std::abs(word.YMIN - number[0].YMIN) < 0.5 && word.XMIN > number[0].XMAX
                && word.XMIN < Px(x + 4.0))
                row << word;
        ASSERT_FALSE(row.isEmpty());
        EXPECT_NEAR(row[0].XMIN, Px(x + 0.3), 1.5);
        QStringList printed;
        for (const PDFWORD& word : row)
            printed << word.TEXT;
        EXPECT_EQ(printed, words);
    }
}

TEST_F(CallListTest, TheCompleteListPrintsEveryItemOnceInNumberedRowsOverFivePages)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 3);   // the session plays no part in it
    Print(w, {"CHECKBOX2"});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    const PDFTEXT pdf = ReadPdf(pdfPath);
    ASSERT_EQ(pdf.PAGES, 5);
    const double h = pdf.PAGEHEIGHT;
    for (int p = 1; p <= 5; ++p) {
        SCOPED_TRACE(p);
        const QString text = pdf.PageText(p);
        EXPECT_TRUE(text.startsWith("Bingo Call List Complete for Numbers (default) 12/14/2026 - 17:01:02"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Page %1 of 5").arg(p))) << text.toStdString();
    }
    // The footers at 0.3 inch, one a page.
    const auto footers = pdf.Find("Page");
    ASSERT_EQ(footers.size(), 5u);
    for (const PDFWORD& f : footers)
        EXPECT_NEAR(f.YMAX, Py(0.3, h), 4);
    // Row n: its label ends at x + 0.3 with its baseline at y + 0.3; the
    // header square from x + 0.5 shows the column's letter, the item square
    // from x + 1.5 the item's number, both between y and y + 1.
    QSet<int> items;
    for (int n = 1; n <= 75; ++n) {
        SCOPED_TRACE(n);
        const auto label = pdf.Find(QString("%1.").arg(n));
        ASSERT_EQ(label.size(), 1u);
        const int page = (n - 1) / 18 + 1;
        const int k = (n - 1) % 18;
        const double x = k < 9 ? 0 : 4.25;
        const double y = 8.25 - (k % 9);
        EXPECT_EQ(label[0].PAGE, page);
        EXPECT_LT(label[0].XMAX, Px(x + 0.3));
        EXPECT_NEAR(label[0].YMAX, Py(y + 0.3, h), 4);
        auto inSquare = [&](const PDFWORD& word, double left) {
            return word.PAGE == page && word.XMIN >= Px(left) - 1 && word.XMAX <= Px(left + 1) + 1
                   && word.YMIN >= Py(y + 1, h) - 1 && word.YMAX <= Py(y, h) + 1;
        };
        QStringList header, item;
        for (const PDFWORD& word : pdf.WORDS) {
            if (inSquare(word, x + 0.5))
                header << word.TEXT;
            if (inSquare(word, x + 1.5))
                item << word.TEXT;
        }
        ASSERT_EQ(item.size(), 1) << item.join(",").toStdString();
        const int number = item[0].toInt();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 75);
        items.insert(number);
        EXPECT_EQ(header, QStringList({ColumnLetter((number - 1) / 15 + 1)}));
    }
    EXPECT_EQ(items.size(), 75);
    // The squares are drawings in memory: no file is left in the data folder
    // or the current folder.
    for (const QString& folder : {root, QDir::currentPath() + "/"})
        for (const char* name : {"met1.emf", "met2.emf"})
            EXPECT_FALSE(QFile::exists(folder + name)) << name;
}

TEST_F(CallListTest, PictureItemsAndTheSessionsSetNameInTheCompleteList)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Column B holds pictures only (a red picture over the whole box), the
    // header B also a green picture, which the list never draws.
    QDir(root).mkpath("assets");
    WritePicture(root + "assets/red.bmp", 30, 30, [](int, int) { return qRgb(255, 0, 0); });
    WritePicture(root + "assets/green.bmp", 30, 30, [](int, int) { return qRgb(0, 200, 0); });
    const QString whole = QString(51, ' ') + "    0    0  150  150 ";
    auto set = SetRecords("Numbers (default)");
    set[0]["IHD"] = whole;
    set[0]["ITH"] = "green.bmp";
    for (int i = 1; i <= 15; ++i) {
        set[0]["TT" + QString::number(i)] = "";
        set[0]["IM" + QString::number(i)] = whole;
        set[0]["IT" + QString::number(i)] = "red.bmp";
    }
    // Only columns B and I: 30 rows, two pages.
    set.erase(set.begin() + 2, set.end());
    MakeSets({set, SetRecords("Animals")});
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    // The main tool bar's set choice reaches the active caller, which
    // refuses it: the complete list is titled with the set of its items.
    choice = SETCHOICE{true, "Animals"};
    EXPECT_TRUE(shell->DISPATCHCOMMAND(cmd::SELECTSET));
    EXPECT_EQ(w->CSETN, "Numbers (default)");
    Print(w, {"CHECKBOX2"});
    const PDFTEXT pdf = ReadPdf(pdfPath);
    ASSERT_EQ(pdf.PAGES, 2);
    EXPECT_TRUE(pdf.Find("Animals").isEmpty());
    for (int page = 1; page <= 2; ++page)
        EXPECT_TRUE(pdf.PageText(page).contains("Complete for Numbers (default)")) << page;
    EXPECT_TRUE(pdf.PageText(2).contains("Page 2 of 2"));
    // Rows of column B: a red item square and the header's letter B, never
    // the header's green picture; rows of column I: the item's number.
    const int dpi = 36;
    const QImage pages[2] = {Page(1, dpi), Page(2, dpi)};
    int redRows = 0, textRows = 0;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        const int page = (n - 1) / 18 + 1;
        const int k = (n - 1) % 18;
        const double x = k < 9 ? 0 : 4.25;
        const double y = 8.25 - (k % 9);
        const QImage& img = pages[page - 1];
        ASSERT_FALSE(img.isNull());
        auto squareAt = [&](double left) {
            const int l = int((0.25 + left) * dpi), t = int((11.0 - 0.25 - y - 1) * dpi);
            return img.copy(QRect(l + 2, t + 2, dpi - 4, dpi - 4));
        };
        const QImage item = squareAt(x + 1.5);
        const QImage header = squareAt(x + 0.5);
        const int red = CountPixels(item, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; });
        EXPECT_EQ(CountPixels(header, [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }), 0);
        if (red > item.width() * item.height() * 9 / 10)
            ++redRows;
        else
            ++textRows;
    }
    EXPECT_EQ(redRows, 15);
    EXPECT_EQ(textRows, 15);
    EXPECT_EQ(pdf.Find("B").size(), 15u);
    EXPECT_EQ(pdf.Find("I").size(), 15u);
}

TEST_F(CallListTest, ACallListWithoutAPrinterSaysSo)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    pdfPath = root + "no such folder/calls.pdf";
    for (const QStringList& clicks : {QStringList(), QStringList({"CHECKBOX2"})}) {
        GuiTest::ClearBoxes();
        Print(w, clicks);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "No printer");
        EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONEXCLAMATION);
    }
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(CallListTest, TheSquaresAreRecordedFromTheItemsOwnValues)
{
    auto set = SetRecords("Numbers (default)");
    set[0]["IHD"] = FullBoxImageSpec();      // header B: text and picture
    set[0]["ITH"] = "b.bmp";
    set[1]["TTH"] = "";                      // header I: a picture only
    set[1]["IHD"] = FullBoxImageSpec();
    set[1]["ITH"] = "i.bmp";
    MakeSets({set});
    QDir(root).mkpath("assets");
    for (const char* name : {"b.bmp", "i.bmp"})
        WritePicture(root + "assets/" + name, 8, 8, [](int, int) { return qRgb(255, 0, 0); });
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    // Drawn into a 150 x 150 image as the call list plays them (y down).
    auto play = [](const HMETAFILE& m) {
        return Draw(QSize(150, 150), [&](DC& dc) {
            if (m)
                dc.PlayMetafile(*m, QRect(0, 0, 150, 150));
        });
    };
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    auto ink = [](QRgb p) { return qGray(p) < 200; };
    const QImage headerB = play(w->BOXMETAGET1(1, 5));
    EXPECT_EQ(CountPixels(headerB, red), 0);
    EXPECT_GT(CountPixels(headerB, ink), 100);
    const QImage headerI = play(w->BOXMETAGET1(2, 5));
    EXPECT_EQ(CountPixels(headerI, ink), 0);
    for (int column : {0, 6}) {
        EXPECT_EQ(CountPixels(play(w->BOXMETAGET1(column, 2)), ink), 0);
        EXPECT_EQ(CountPixels(play(w->BOXMETAGET2(column, 2)), ink), 0);
    }
    // Item B1: its text "1" centred in the box, dark, upright (the box's top
    // at the image's top).
    const QImage item = play(w->BOXMETAGET2(1, 2));
    const QRect text = BoxOf(item, ink);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.center().x(), 75, 8);
    EXPECT_FALSE(QFile::exists(root + "met2.emf"));
}

TEST_F(CallListTest, WithoutAPrintQueueTheUserNamesTheListsFile)
{
    // The device of a machine without a print queue: PDF into a file the
    // user names for each list.
    TESTSEAMS::SET(BINGOCALLER::PRINTDEVICE()) = [this] {
        ++devicesMade;
        return std::make_unique<PRINTINGDEVICE>(QStringLiteral("no such queue here"));
    };
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    QDir(root).mkpath("lists");
    PRINTFILEFOLDER() = root + "lists";
    STATUSBAR* bar = shell->GETSTATUSBAR();
    ASSERT_NE(bar, nullptr);
    const QString chosen = root + "lists/session.pdf";
    for (const QStringList& clicks : {QStringList(), QStringList({"CHECKBOX2"})}) {
        SCOPED_TRACE(clicks.isEmpty() ? "the session's list" : "the complete list");
        QFile::remove(chosen);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(chosen);
        Print(w, clicks);
        ASSERT_EQ(GuiTest::FileDialogs().size(), 1);
        EXPECT_EQ(GuiTest::FileDialogs()[0].CAPTION, "Print to PDF file");
        EXPECT_EQ(GuiTest::FileDialogs()[0].PROPOSED, root + "lists/Call List.pdf");
        EXPECT_TRUE(QFile::exists(chosen));
        EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        EXPECT_EQ(bar->MESSAGE(), "The call list printed to " + QDir::toNativeSeparators(chosen) + ".");
        // The dialog cancelled: nothing printed, the file as it was.
        WriteFile(chosen, "kept");
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(QString());
        Print(w, clicks);
        EXPECT_EQ(GuiTest::FileDialogs().size(), 1);
        EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << "no warning: the user chose not to print";
        EXPECT_EQ(FileBytes(chosen), "kept");
        EXPECT_EQ(bar->MESSAGE(), "Nothing was printed: no file was chosen for the call list.");
    }
    PRINTFILEFOLDER().clear();
    // What the last print said goes with the caller.
    w->DESTROY();
    EXPECT_EQ(bar->MESSAGE(), "");
}

// A print queue that rejects jobs: each list's job ends well, but the queue
// did not take it; the user is told so, not where the list went.
TEST_F(CallListTest, AQueueThatRejectsJobsPrintsNoList)
{
    if (getuid() != 0)
        GTEST_SKIP() << "a private cupsd needs to run as root here";
    PrivateCups cups;
    QString why;
    if (!cups.Start(&why))
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    ASSERT_TRUE(cups.Reject());
    TESTSEAMS::SET(BINGOCALLER::PRINTDEVICE()) = [this] {
        ++devicesMade;
        return std::make_unique<PRINTINGDEVICE>();
    };
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    STATUSBAR* bar = shell->GETSTATUSBAR();
    ASSERT_NE(bar, nullptr);
    for (const QStringList& clicks : {QStringList(), QStringList({"CHECKBOX2"})}) {
        SCOPED_TRACE(clicks.isEmpty() ? "the session's list" : "the complete list");
        GuiTest::ClearBoxes();
        bar->SETMESSAGE(QString());
        Print(w, clicks);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Call list not printed");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
                  "The printer CvdTest did not take the print job: not accepting jobs (Rejecting Jobs). The call "
                  "list was not printed.");
        EXPECT_EQ(bar->MESSAGE().toStdString(), "Printing stopped: nothing was sent to the printer CvdTest.");
    }
    EXPECT_EQ(cups.JobsTaken(), 0);
    EXPECT_TRUE(FileBytes(root + "RTERROR.LOG").contains("FUNCNAME    : BINGOCALLER:PRINTLIST"));
}

namespace {

// While it lives, no temporary file can be made (mkstemp and mkostemp fail
// with EIO), as on a folder whose disk refuses new files.
class NoTemporaries : public iofaults::FAULT {
public:
    NoTemporaries() : FAULT(iofaults::RANK::FAILINGLOOKUP) { Arm(); }
    ~NoTemporaries() override { Disarm(); }
    int Before(const iofaults::ASKED& c) override { return c.WHERE == iofaults::ENTRY::MKSTEMP ? EIO : 0; }
};

} // namespace

// A call list whose PDF file cannot be made, written or looked for (its
// folder's look failing even once) is not printed and says why, with the
// file or folder and the cause: never "no printer", never printed. The
// earlier file keeps its bytes and no temporary file is left beside it.
TEST_F(CallListTest, ACallListWhosePdfCannotBeWrittenSaysWhyAndKeepsTheEarlierFile)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arm;
        const char* cause;
    } cases[] = {
        {"the folder cannot be looked at",
         [] { return std::make_shared<iofaults::FailingLookup>("shelf", iofaults::LOOK); }, "Input/output error"},
        {"the folder's first look fails",
         [] { return std::make_shared<iofaults::FailingLookup>("shelf", iofaults::LOOK, 1); }, "Input/output error"},
        {"the disk is full",
         [] { return std::make_shared<iofaults::FillingFile>(QStringLiteral("calls.pdf"), 0); },
         "No space left on device"},
        {"no temporary file can be made", [] { return std::make_shared<NoTemporaries>(); }, "Input/output error"},
    };
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    QDir(root).mkpath("shelf");
    pdfPath = root + "shelf/calls.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(pdfPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("kept");
        }
        GuiTest::ClearBoxes();
        {
            const std::shared_ptr<void> fault = c.arm();
            Print(w, {});
        }
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Call list not printed");
        const std::string text = GuiTest::Boxes()[0].TEXT.toStdString();
        EXPECT_NE(text.find(QDir::toNativeSeparators(root + "shelf").toStdString()), std::string::npos) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_EQ(text.find("no printer"), std::string::npos) << text;
        QFile f(pdfPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "kept");
        EXPECT_EQ(QDir(root + "shelf").entryList(QDir::Files | QDir::Hidden), QStringList({"calls.pdf"}));
    }
}

// A call list whose PDF file's rename answered a failure, after which its
// folder could not be looked at, may be in place: the user is told that
// whether it was written cannot be told, never that it was not printed.
TEST_F(CallListTest, ACallListWhosePdfMayBeInPlaceIsToldSo)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    QDir(root).mkpath("shelf");
    pdfPath = root + "shelf/calls.pdf";
    const QString shown = QDir::toNativeSeparators(pdfPath);
    GuiTest::ClearBoxes();
    {
        const iofaults::RENAMEPLAN plan({iofaults::OUTCOME::LANDSBUTFAILS});
        const iofaults::UnseenAfterRename blind(root + "shelf");
        Print(w, {});
        EXPECT_EQ(plan.renames(), 1);
    }
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Print outcome cannot be told");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
              ("Whether the PDF file " + shown + " was written cannot be told: putting " + shown
               + " in place answered a failure (Input/output error), and " + pdfPath
               + " cannot be looked at: Input/output error. The call list may be in it: look at the file before you "
                 "print it again.")
                  .toStdString());
    EXPECT_EQ(shell->GETSTATUSBAR()->MESSAGE().toStdString(),
              ("Printing stopped: whether " + shown + " was written cannot be told.").toStdString());
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

// A call of the session that cannot be read from bcalled.dbf is never left
// out of the called list unseen: the list says so in its last line, and the
// session's call list is not printed while it is so (a claimed bingo is
// checked against it). Read again whole, the list prints.
TEST_F(CallListTest, ACalledListThatCouldNotBeReadWholeSaysSoAndIsNotPrinted)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    const int first = ShakeAndPick(w, 2);
    ShakeAndPick(w, 3);
    const QStringList whole = Lines(w);
    ASSERT_EQ(whole.size(), 2);
    // The first call's record is read from the file (a flag byte neither
    // blank nor "*" keeps a shared reader from its mapping), where it fails.
    const RECORDREAD at = FlagRecordForFileRead(root + "bcalled.dbf", first);
    ASSERT_GT(at.LENGTH, 0);
    GuiTest::ClearBoxes();
    {
        const iofaults::FailingRead failing("bcalled.dbf", size_t(at.LENGTH), off_t(at.OFFSET));
        w->UPLIST();
        ASSERT_GT(failing.failed(), 0);
    }
    const QStringList part = Lines(w);
    ASSERT_EQ(part.size(), 2);
    EXPECT_EQ(part[0], whole[1]);
    EXPECT_TRUE(part[1].startsWith("(Not every call could be read from bcalled.dbf: ") && part[1].contains(eio))
        << part[1].toStdString();
    Print(w, {});
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Call list not printed");
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("bcalled.dbf") && GuiTest::Boxes()[0].TEXT.contains(eio))
        << GuiTest::Boxes()[0].TEXT.toStdString();
    EXPECT_FALSE(QFile::exists(pdfPath));
    // Read whole again, the list is the session's and prints.
    w->UPLIST();
    EXPECT_EQ(Lines(w), whole);
    GuiTest::ClearBoxes();
    Print(w, {});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
    EXPECT_TRUE(QFile::exists(pdfPath));
}
