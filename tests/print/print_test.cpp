// The printing device and the printer job: a queue when the system has one,
// else a PDF file with a quarter-inch printable margin; custom paper; pages
// of a job; abort.
#include <gtest/gtest.h>

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "platform/print/print.h"
#include "support/iofaults.h"
#include "support/scripted.h"
#include "support/testjob.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif


namespace {
// Blackens a rectangle of the page given in device pixels.
void blacken(PRINTER& job, QRect r)
{
    if (DC* dc = job.CANVAS())
        dc->FillRect(r, RGBCOLOR(0, 0, 0));
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool haveTool(const QString& name)
{
    QProcess p;
    p.start(QStringLiteral("which"), {name});
    p.waitForFinished();
    return p.exitCode() == 0;
}
}  // namespace

TEST(PrintingDevice, DefaultIsAQueueOrAPdfFile)
{
    PRINTINGDEVICE dev;
    ASSERT_NE(dev.QPRINTER(), nullptr);
    if (PRINTINGDEVICE::QUEUES().isEmpty()) {
        EXPECT_TRUE(dev.ISPDF());
        // The user names the file of each print: none is named beforehand,
        // so a job started without one cannot write anywhere.
        EXPECT_TRUE(dev.ASKSFILE());
        EXPECT_TRUE(dev.OUTPUTFILE().isEmpty()) << dev.OUTPUTFILE().toStdString();
        EXPECT_FALSE(PRINTER(QStringLiteral("Bingo cards"), &dev).ISVALID());
        EXPECT_TRUE(dev.DEVICE().isEmpty());
    } else {
        EXPECT_FALSE(dev.DEVICE().isEmpty());
    }
}

TEST(PrintingDevice, UnknownQueueFallsBackToPdfWithSettableFile)
{
    PRINTINGDEVICE dev("no such queue here");
    EXPECT_TRUE(dev.ISPDF());
    dev.OUTPUTFILE("/tmp/x/out.pdf");
    EXPECT_EQ(dev.OUTPUTFILE(), "/tmp/x/out.pdf");
    // The file is the device's: Qt's printer never writes it (a job writes
    // it through the disk layer).
    EXPECT_TRUE(dev.QPRINTER()->outputFileName().isEmpty()) << dev.QPRINTER()->outputFileName().toStdString();
    dev.COPIES(0);
    EXPECT_EQ(dev.COPIES(), 1);
    dev.LANDSCAPE(true);
    EXPECT_TRUE(dev.LANDSCAPE());
    EXPECT_EQ(dev.ORIENTATION(), 2);
}

TEST(PrintingDevice, PdfOutputStartsOnLetterPaper)
{
    auto dev = PRINTINGDEVICE::PDF("/tmp/x.pdf");
    EXPECT_NEAR(dev->PAPERINCHES().width(), 8.5, 0.01);
    EXPECT_NEAR(dev->PAPERINCHES().height(), 11.0, 0.01);
    PRINTINGDEVICE fallback("no such queue here");
    EXPECT_NEAR(fallback.PAPERINCHES().height(), 11.0, 0.01);
}

TEST(PrintingDevice, ScriptedSetupChangesNothing)
{
    GuiTest::SetScripted(true);
    PRINTINGDEVICE dev("no such queue here");
    dev.COPIES(3);
    EXPECT_FALSE(dev.SETUP(nullptr));
    EXPECT_EQ(dev.COPIES(), 3);
    GuiTest::SetScripted(false);
}

TEST(PrintingDevice, PdfPrintableAreaIsAQuarterInchInAndCustomPaperIsExact)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int length, width;           // tenths of a millimetre; 0: the default paper
        bool landscape;
    } cases[] = {
        {"custom 5 x 5.5 inch portrait", 1397, 1270, false},
        {"custom 8.5 x 11 inch landscape", 2794, 2159, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = PRINTINGDEVICE::PDF(dir.filePath("out.pdf"));
        ASSERT_TRUE(dev->ISPDF());
        dev->LANDSCAPE(c.landscape);
        dev->SETPAPERSIZE(c.length, c.width);
        const double wIn = c.width / 254.0, hIn = c.length / 254.0;
        const double pageW = c.landscape ? hIn : wIn, pageH = c.landscape ? wIn : hIn;
        // The printable area: the page less a quarter inch all round.
        EXPECT_NEAR(dev->HORZRES(), (pageW - 0.5) * dev->LOGPIXELSX(), 2);
        EXPECT_NEAR(dev->VERTRES(), (pageH - 0.5) * dev->LOGPIXELSY(), 2);
        // One inch blackened at the printable area's top-left corner.
        TESTJOB job(dev.get(), [](TESTJOB& j) { blacken(j, QRect(0, 0, j.LOGPIXELSX(), j.LOGPIXELSY())); });
        ASSERT_TRUE(job.ISVALID());
        ASSERT_TRUE(job.START());
        if (!haveTool("pdfinfo") || !haveTool("pdftoppm"))
            GTEST_SKIP() << "poppler-utils are not installed";
        const QString info = run("pdfinfo", {dir.filePath("out.pdf")});
        const QRegularExpression size(QString("Page size:\\s+%1 x %2 pts").arg(qRound(pageW * 72)).arg(qRound(pageH * 72)));
        EXPECT_TRUE(info.contains(size)) << info.toStdString();
        run("pdftoppm", {"-r", "100", "-png", "-singlefile", dir.filePath("out.pdf"), dir.filePath("page")});
        const QImage page(dir.filePath("page.png"));
        ASSERT_FALSE(page.isNull());
        // At 100 dpi the quarter inch is 25 pixels; the square ends at 125.
        EXPECT_EQ(qGray(page.pixel(20, 20)), 255);
        EXPECT_LT(qGray(page.pixel(30, 30)), 40);
        EXPECT_LT(qGray(page.pixel(120, 120)), 40);
        EXPECT_EQ(qGray(page.pixel(130, 60)), 255);
    }
}

TEST(PrinterJob, PagesOfAnImageDeviceWithSeparateResolutions)
{
    auto dev = PRINTINGDEVICE::IMAGES(600, 300, QSizeF(4.5, 3.5));
    EXPECT_EQ(dev->HORZRES(), 4 * 600);
    EXPECT_EQ(dev->VERTRES(), 3 * 300);
    TESTJOB job(dev.get(), [](TESTJOB& j) {
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) {
                ASSERT_TRUE(j.NEWPAGE());
            }
            // One inch square, `page` inches from the left.
            blacken(j, QRect(page * 600, 0, 600, 300));
        }
    });
    ASSERT_TRUE(job.START());
    EXPECT_EQ(job.PAGECOUNT(), 3);
    EXPECT_FALSE(job.ISPRINTING());
    const QList<QImage> pages = dev->PAGEIMAGES();
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].size(), QSize(2400, 900));
        EXPECT_EQ(qGray(pages[i].pixel((i + 1) * 600 + 10, 10)), 0);
        EXPECT_EQ(qGray(pages[i].pixel((i + 1) * 600 - 10, 10)), 255);
        EXPECT_EQ(qGray(pages[i].pixel((i + 1) * 600 + 10, 310)), 255);
    }
}

TEST(PrinterJob, AbortStopsTheOutputAndFurtherPages)
{
    auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(3, 3));
    bool canvasAfterAbort = true, newPageAfterAbort = true;
    TESTJOB job(dev.get(), [&](TESTJOB& j) {
        blacken(j, QRect(0, 0, 50, 50));
        ASSERT_TRUE(j.NEWPAGE());
        j.ABORT();
        canvasAfterAbort = j.CANVAS() != nullptr;
        newPageAfterAbort = j.NEWPAGE();
        blacken(j, QRect(0, 0, 50, 50));     // goes nowhere
    });
    ASSERT_TRUE(job.START());
    EXPECT_TRUE(job.ISABORTED());
    EXPECT_FALSE(canvasAfterAbort);
    EXPECT_FALSE(newPageAfterAbort);
    // The page ended before the abort stands; the aborted one is dropped.
    EXPECT_EQ(dev->PAGEIMAGES().size(), 1);
}

// Only a queue is asked whether it takes jobs: a PDF file and page images
// always take the job's output.
TEST(PrinterJob, APdfFileAndPageImagesTakeTheJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pdf = PRINTINGDEVICE::PDF(dir.filePath("out.pdf"));
    auto images = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(3, 3));
    for (PRINTINGDEVICE* dev : {pdf.get(), images.get()}) {
        EXPECT_TRUE(dev->QUEUESTATE().TAKEN);
        TESTJOB job(dev, [](TESTJOB& j) { blacken(j, QRect(0, 0, 50, 50)); });
        ASSERT_TRUE(job.START());
        const QUEUEANSWER sent = job.SENT();
        EXPECT_TRUE(sent.TAKEN);
        EXPECT_EQ(sent.STATUS, 0);
        EXPECT_TRUE(sent.REASON.isEmpty());
    }
    EXPECT_GT(QFileInfo(dir.filePath("out.pdf")).size(), 0);
}

TEST(PrinterJob, AJobIntoAMissingFolderIsNotValid)
{
    auto dev = PRINTINGDEVICE::PDF("/no/such/folder/out.pdf");
    TESTJOB job(dev.get(), [](TESTJOB&) {});
    EXPECT_FALSE(job.ISVALID());
    EXPECT_EQ(job.WHYNOTVALID().toStdString(), "") << "a folder that is not there was told as one not looked at";
    EXPECT_FALSE(job.START());
    PRINTER none(QStringLiteral("x"), nullptr);
    EXPECT_FALSE(none.ISVALID());
}

// A look at the PDF file's folder that fails is told with its own cause,
// even when the folder can be looked at again by the time it is asked why.
TEST(PrinterJob, AFolderThatCouldNotBeLookedAtIsToldWithTheCauseOfThatLook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("shelf");
    auto dev = PRINTINGDEVICE::PDF(dir.filePath("shelf/out.pdf"));
    TESTJOB job(dev.get(), [](TESTJOB&) {});
    {
        const iofaults::FailingLookup once("shelf", iofaults::LOOK, 1);
        EXPECT_FALSE(job.ISVALID());
        EXPECT_EQ(once.failed(), 1);
        EXPECT_EQ(job.WHYNOTVALID().toStdString(),
                  (dir.filePath("shelf") + " cannot be looked at: Input/output error").toStdString());
    }
    EXPECT_TRUE(job.ISVALID());
    EXPECT_EQ(job.WHYNOTVALID().toStdString(), "");
}

#if defined(__GLIBC__)
// Memory freed while a job prints stays with the process, for the next page:
// the heap keeps a large free pad at its top instead of handing it back to
// the system at once, and the large buffers of a PDF page come from the heap
// rather than being mapped and unmapped for every page (which together cost
// most of a PDF print run).
TEST(PrinterJob, TheHeapKeepsItsFreedMemoryWhileAJobPrints)
{
    // Free memory at the top of the heap after a burst of page-sized
    // allocations is freed again.
    auto keptAfterBurst = [] {
        std::vector<void*> blocks;
        for (int i = 0; i < 1280; ++i)   // 80 MB in blocks below the mapping threshold
            blocks.push_back(malloc(64 * 1024));
        for (void* b : blocks)
            free(b);
        return mallinfo2().keepcost;
    };
    // Memory mapped apart from the heap for one buffer of a PDF page when
    // the free top of the heap cannot hold it.
    auto mappedForBuffer = [] {
        const size_t top = mallinfo2().keepcost;
        void* filler = top > 1024 * 1024 ? malloc(top - 1024 * 1024) : nullptr;
        const size_t before = mallinfo2().hblkhd;
        void* buffer = malloc(16 * 1024 * 1024 + 64);   // as Qt takes them
        const size_t during = mallinfo2().hblkhd;
        free(buffer);
        free(filler);
        return during - before;
    };
    size_t kept = 0, mapped = 0;
    auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(3, 3));
    TESTJOB job(dev.get(), [&](TESTJOB&) {
        kept = keptAfterBurst();
        mapped = mappedForBuffer();
    });
    ASSERT_TRUE(job.START());
    EXPECT_GE(kept, size_t(24) * 1024 * 1024);
    EXPECT_EQ(mapped, 0u);
}
#endif
