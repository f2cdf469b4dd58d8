#include "fixture.h"

#include "printing/printoutput.h"
#include "printing/privatecups.h"

#include <QDir>

#include <unistd.h>

#include <cmath>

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
} // namespace

TEST_F(ListingTest, EveryBoxPrintsInItsPlaceOnALetterPage)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    SETCOLUMNS cols = NumberedSet();
    BoxAt(cols, 33).TEXT = "Free\r\n  Space ";   // two lines print as one
    BoxAt(cols, 34).TEXT = " \r\n ";             // blank lines print nothing
    BoxAt(cols, 35).IMAGEFILE = "";
    auto dev = Pdf(11.0);   // a printable height of 10.5 inches: T = 10.0
    EXPECT_EQ(PRINTSETLISTING(nullptr, "  Animals ", cols, dev.get()), LISTINGRESULT::PRINTED);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());

    const PDFTEXT pdf = ReadPdf(root + "listing.pdf");
    ASSERT_EQ(pdf.PAGES, 1);
    const double h = pdf.PAGEHEIGHT;
    ASSERT_NEAR(h, 11.0 * 72, 1);
    EXPECT_TRUE(pdf.PageText(1).startsWith("Bingo Set - Animals ")) << pdf.PageText(1).toStdString();
    // The headings of both blocks, at T - 0.5.
    for (const char* word : {"Box", "Test", "Image"})
        ASSERT_EQ(pdf.Find(word).size(), 2) << word;
    EXPECT_NEAR(pdf.Find("Test")[0].XMIN, Px(1.0), 1.5);
    EXPECT_NEAR(pdf.Find("Image")[1].XMIN, Px(6.75), 1.5);
    EXPECT_NEAR(pdf.Find("Test")[0].YMAX, Py(9.5, h), 4);

    // Boxes 1 to 46 down the left block from y = 9.0, 47 to 80 down the right.
    for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(n);
        const bool left = n <= 46;
        const double x0 = left ? 0 : 4.25;
        const double y = 9.0 - 0.187 * (left ? n - 1 : n - 47);
        const auto number = pdf.Find(QString("%1.").arg(n));
        ASSERT_EQ(number.size(), 1);
        // Right-aligned at x0 + 0.5, the two trailing blanks included.
        EXPECT_LT(number[0].XMAX, Px(x0 + 0.5));
        EXPECT_GT(number[0].XMAX, Px(x0 + 0.5) - 12);
        EXPECT_NEAR(number[0].YMAX, Py(y, h), 4);
        if (n == 33 || n == 34)
            continue;
        const auto text = pdf.Find(QString("T%1").arg(n));
        ASSERT_EQ(text.size(), 1);
        EXPECT_NEAR(text[0].XMIN, Px(x0 + 1.0), 1.5);
        EXPECT_NEAR(text[0].YMIN, number[0].YMIN, 0.5);
        if (n == 35)
            continue;
        const auto image = pdf.Find(QString("pic%1.bmp").arg(n));
        ASSERT_EQ(image.size(), 1);
        EXPECT_NEAR(image[0].XMIN, Px(x0 + 2.5), 1.5);
        EXPECT_NEAR(image[0].YMIN, number[0].YMIN, 0.5);
    }
    const auto free = pdf.Find("Free");
    const auto space = pdf.Find("Space");
    ASSERT_EQ(free.size(), 1);
    ASSERT_EQ(space.size(), 1);
    EXPECT_NEAR(free[0].XMIN, Px(1.0), 1.5);
    EXPECT_NEAR(space[0].YMIN, free[0].YMIN, 0.5);
    EXPECT_GT(space[0].XMIN, free[0].XMAX);
    EXPECT_NEAR(free[0].YMAX, Py(9.0 - 0.187 * 32, h), 4);
    EXPECT_TRUE(pdf.Find("pic34.bmp").size() == 1 && pdf.Find("T35").size() == 1 && pdf.Find("pic35.bmp").isEmpty());
}

TEST_F(ListingTest, RowsBeyondAShortPageGoOnOnTheNextPage)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto dev = Pdf(6.0);   // printable 5.5 inches: 20 rows a block, 40 a page
    EXPECT_EQ(PRINTSETLISTING(nullptr, "Animals", NumberedSet(), dev.get()), LISTINGRESULT::PRINTED);
    const PDFTEXT pdf = ReadPdf(root + "listing.pdf");
    ASSERT_EQ(pdf.PAGES, 2);
    for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(n);
        const auto text = pdf.Find(QString("T%1").arg(n));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].PAGE, n <= 40 ? 1 : 2);
        const int k = (n - 1) % 40;
        EXPECT_NEAR(text[0].XMIN, Px((k < 20 ? 0 : 4.25) + 1.0), 1.5);
    }
    // Each page has its title and headings.
    EXPECT_EQ(pdf.Find("Animals").size(), 2);
    EXPECT_EQ(pdf.Find("Image").size(), 4);
}

TEST_F(ListingTest, DateLineAndTextOnOneLine)
{
    EXPECT_EQ(ListingDateLine(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))), "03/07/2026 - 14:05:09");
    EXPECT_EQ(ListingDateLine(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))), "12/31/1999 - 00:00:00");
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {{"", ""}, {"Free\r\nSpace", "Free Space"}, {"  B  ", "B"}, {"\r\n\r\n", ""},
                 {"one\ntwo\rthree", "one two three"}};
    for (const Case& c : cases)
        EXPECT_EQ(SPRINTER::GETTEXTLINES(c.text), c.line) << c.text;
}

TEST_F(ListingTest, WithoutAPrinterTheUserIsTold)
{
    auto dev = PRINTINGDEVICE::PDF(root + "no such folder/listing.pdf");
    EXPECT_EQ(PRINTSETLISTING(nullptr, "Animals", NumberedSet(), dev.get()), LISTINGRESULT::NOPRINTER);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "No printer");
    EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONEXCLAMATION);
    EXPECT_FALSE(QFile::exists(root + "no such folder/listing.pdf"));
}

TEST_F(ListingTest, WithoutAPrintQueueTheUserNamesTheListingsFile)
{
    // The device of a machine without a print queue, kept from print to print
    // as the main window keeps its printer.
    PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
    ASSERT_TRUE(dev.ASKSFILE());
    SHELLWINDOW frame;
    frame.ENABLESTATUSBAR(true);
    QDir(root).mkpath("first");
    QDir(root).mkpath("second");
    PRINTFILEFOLDER() = root + "first";
    const QString chosen = root + "second/animals list.pdf";
    GuiTest::QueueFileAnswer(chosen);
    EXPECT_EQ(PRINTSETLISTING(&frame, "  Animals ", NumberedSet(), &dev), LISTINGRESULT::PRINTED);
    ASSERT_EQ(GuiTest::FileDialogs().size(), 1);
    EXPECT_EQ(GuiTest::FileDialogs()[0].CAPTION, "Print to PDF file");
    EXPECT_EQ(GuiTest::FileDialogs()[0].PROPOSED, root + "first/Animals.pdf") << "named after the set";
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(frame.GETSTATUSBAR()->MESSAGE(),
              "The set listing printed to " + QDir::toNativeSeparators(chosen) + ".");

    // The next listing proposes the folder printed into last; cancelled, it
    // prints nothing and leaves the file of the last one alone.
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("kept");
    }
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(QString());
    EXPECT_EQ(PRINTSETLISTING(&frame, "Birds", NumberedSet(), &dev), LISTINGRESULT::NOFILE);
    ASSERT_EQ(GuiTest::FileDialogs().size(), 1);
    EXPECT_EQ(GuiTest::FileDialogs()[0].PROPOSED, root + "second/Birds.pdf");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
    EXPECT_EQ(frame.GETSTATUSBAR()->MESSAGE(), "Nothing was printed: no file was chosen for the set listing.");
    EXPECT_EQ(QDir(root + "second").entryList(QDir::Files), QStringList({"animals list.pdf"}));
    PRINTFILEFOLDER().clear();
}

// A print queue that rejects jobs: the listing's job ends well, but the queue
// did not take it; the user is told so, not where the listing went.
TEST_F(ListingTest, AQueueThatRejectsJobsPrintsNoListing)
{
    if (getuid() != 0)
        GTEST_SKIP() << "a private cupsd needs to run as root here";
    PrivateCups cups;
    QString why;
    if (!cups.Start(&why))
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    ASSERT_TRUE(cups.Reject(QStringLiteral("Out of order")));
    PRINTINGDEVICE dev;
    ASSERT_EQ(dev.DEVICE(), "CvdTest");
    SHELLWINDOW frame;
    frame.ENABLESTATUSBAR(true);
    EXPECT_EQ(PRINTSETLISTING(&frame, "Animals", NumberedSet(), &dev), LISTINGRESULT::FAILED);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Set listing not printed");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
              "The printer CvdTest did not take the print job: not accepting jobs (Out of order). The set listing "
              "was not printed.");
    EXPECT_EQ(frame.GETSTATUSBAR()->MESSAGE().toStdString(),
              "Printing stopped: nothing was sent to the printer CvdTest.");
    EXPECT_EQ(cups.JobsTaken(), 0);
    QFile log(root + "RTERROR.LOG");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("FUNCNAME    : SPRINTER:START"));
    EXPECT_TRUE(errors.isEmpty());
}
