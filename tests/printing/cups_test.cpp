// A real CUPS queue: a private cupsd on a loopback port with its own
// configuration in a temporary folder, a cups-pdf queue as the default
// printer, and print runs through it. A run through a queue that takes its
// jobs: the PDF the queue writes is read back (its pages, each with its own
// serial and board). The queue has a cups-pdf configuration of its own that
// writes into the temporary folder, so what anything else prints through
// cups-pdf meanwhile is never taken for its output. Runs through a queue that
// does not take them: set to reject jobs before the run, or part-way, or
// refusing a job the scheduler will not hold: the run says which forms were
// sent and why the rest were not printed, deals no boards for them, writes
// the status bar line and an entry in the error log. Skips with a message
// when cupsd, the cups-pdf backend or the queue cannot be set up. The test
// holds whatever ran before it in the process: a default-printer lookup made
// before the private server was named (as other tests of this program make)
// does not keep the lookup on the machine's own server.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "printing/fixture.h"
#include "printing/printoutput.h"
#include "printing/printrun.h"
#include "printing/privatecups.h"
#include "support/scripted.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <functional>

#include <unistd.h>

namespace {

using cupstest::run;

// What the message adds after a run that printed form 1 of 3: the rest is
// not to be printed by a new run, which would deal form 1's boards again.
const std::string kRunAgain =
    " Do not print the rest in a new run: every run deals the boards again from the first one, so it would repeat "
    "the cards of the form already printed. Instead, once the printer takes jobs again, print all 3 forms in one run "
    "and destroy the form already printed.";

class CupsTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

// A layout whose window side lets the test act before each printer job
// (FORMVIEW comes first in every job) and while a form is composed.
class HOOKEDLAYOUT : public TESTLAYOUT {
public:
    using TESTLAYOUT::TESTLAYOUT;
    void FORMVIEW() override
    {
        TESTLAYOUT::FORMVIEW();
        if (beforeJob)
            beforeJob(formviews);
    }
    std::function<void(int job)> beforeJob;
};

// The run through a queue that does not take it: a frame with a status bar
// over a layout of two card grids and a serial number, 10 boards in the queue.
class RefusedCupsTest : public CupsTest {
protected:
    void SetUp() override
    {
        CupsTest::SetUp();
        if (getuid() != 0)
            GTEST_SKIP() << "a private cupsd needs to run as root here";
        frame.ENABLESTATUSBAR(true);
        MakeQueue(10);
        layout.AddGrid(2, QRect(0, 0, 90, 100));
        layout.AddGrid(3, QRect(100, 0, 90, 100));
        layout.AddNumber(1, QRect(0, 150, 150, 30));
    }
    bool StartCups(const QString& conf = QString())
    {
        QString why;
        if (!cups.Start(&why, conf)) {
            skipped = why;
            return false;
        }
        return true;
    }
    // `forms` forms from serial 1, one a page; each page a job of its own
    // unless spooled.
    PRINTOUTCOME Print(int forms, bool spool = false)
    {
        PRINTINGDEVICE device;
        EXPECT_EQ(device.DEVICE(), "CvdTest");
        PRINTORDER order;
        order.NCARDS = forms;
        order.NSTART = QStringLiteral("1");
        PRINTSETTINGS settings;
        settings.LPJSPOOL = spool;
        return RUNPRINT(layout, device, order, settings);
    }
    QString Status() const { return frame.GETSTATUSBAR()->MESSAGE(); }
    QString Log() const
    {
        QFile f(P(QStringLiteral("RTERROR.LOG")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    SHELLWINDOW frame;
    HOOKEDLAYOUT layout{&frame};
    PrivateCups cups;
    QString skipped;
};

}  // namespace

TEST_F(CupsTest, ARunThroughACupsPdfQueue)
{
    if (getuid() != 0)
        GTEST_SKIP() << "a private cupsd needs to run as root here";
    // A default printer looked up before the server is there, as the tests
    // before this one in the process do.
    { const PRINTINGDEVICE earlier; }
    PrivateCups cups;
    QString why;
    if (!cups.Start(&why))
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    PRINTINGDEVICE device;
    ASSERT_FALSE(device.ISPDF()) << "the default printer is the queue";
    EXPECT_EQ(device.DEVICE(), "CvdTest");

    MakeQueue(10);
    TESTLAYOUT layout;
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    PRINTORDER order;
    order.NCARDS = 2;
    order.NSTART = QStringLiteral("1");
    PRINTSETTINGS settings;
    settings.LPJSPOOL = true;            // one job of two pages
    const PRINTOUTCOME out = RUNPRINT(layout, device, order, settings);
    EXPECT_EQ(out.JOBS, 1);
    EXPECT_EQ(out.FORMS, 2);
    EXPECT_EQ(LiveBoards(), 8);

    // The file shows up while cups-pdf still writes it: wait until it reads
    // as a whole document.
    QElapsedTimer t;
    t.start();
    QString info;
    while (t.elapsed() < 60000) {
        const QStringList files = cups.Outputs();
        int code = -1;
        if (files.size() == 1 && (info = run("pdfinfo", {files[0]}, &code), code == 0))
            break;
        QThread::msleep(250);
    }
    const QStringList pdfs = cups.Outputs();
    ASSERT_EQ(pdfs.size(), 1) << cups.Log().toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    // The queue's filters re-encode the fonts, so the pages are compared as
    // pictures: both carry ink, and they differ (their own serial and board).
    QTemporaryDir pics;
    run("pdftoppm", {"-r", "30", "-png", pdfs[0], pics.filePath("p")});
    const QStringList pngs = QDir(pics.path()).entryList({"p*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 2);
    const QImage one(pics.filePath(pngs[0])), two(pics.filePath(pngs[1]));
    EXPECT_FALSE(InkBox(one).isNull());
    EXPECT_FALSE(InkBox(two).isNull());
    EXPECT_NE(one, two);
}

TEST_F(RefusedCupsTest, AQueueThatRejectsJobsPrintsNothingAndSaysWhy)
{
    if (!StartCups())
        GTEST_SKIP() << "no private CUPS server: " << skipped.toStdString();
    ASSERT_TRUE(cups.Reject(QStringLiteral("Out of paper for the hall")));
    const PRINTOUTCOME out = Print(2);
    EXPECT_EQ(out.JOBS, 0);
    EXPECT_EQ(out.FORMS, 0);
    EXPECT_FALSE(out.CANCELLED);
    EXPECT_EQ(out.ERROR.toStdString(),
              "The printer CvdTest did not take the print job: not accepting jobs (Out of paper for the hall). "
              "Nothing was sent to it: none of the 2 forms was printed.");
    EXPECT_EQ(Status().toStdString(), "Printing stopped: nothing was sent to the printer CvdTest.");
    EXPECT_EQ(cups.JobsTaken(), 0);
    EXPECT_EQ(LiveBoards(), 10) << "no form was composed, no board dealt";
    EXPECT_EQ(layout.formviews, 1) << "no further job was tried";
    // One entry in the error log, with the queue's status and the message.
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("****** ERROR ******")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("SUBSYSTEM   : PRINT")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SUBCODE     : %1").arg(0x0506))) << log.toStdString();
    EXPECT_TRUE(log.contains("not accepting jobs (Out of paper for the hall)")) << log.toStdString();
    EXPECT_TRUE(log.contains("CvdTest")) << log.toStdString();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RefusedCupsTest, AQueueThatStopsTakingJobsPartWayHasOnlyTheFormsBefore)
{
    struct CASE {
        const char* name;
        bool duringComposition;      // rejects while job 2's form is composed, else before job 2
    } cases[] = {
        {"rejected before the second job", false},
        // The job was begun: the queue refuses its document, and the job's
        // boards go back into the queue.
        {"rejected while the second job's form is composed", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateCups server;
        QString why;
        if (!server.Start(&why))
            GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
        MakeQueue(10);
        layout.formviews = 0;
        layout.beforeJob = [&](int job) {
            if (job == 2 && !c.duringComposition)
                server.Reject();
        };
        layout.onNumber = [&](int serial) {
            if (serial == 2 && c.duringComposition)
                server.Reject();
        };
        QFile::remove(P(QStringLiteral("RTERROR.LOG")));
        const PRINTOUTCOME out = Print(3);
        EXPECT_EQ(out.JOBS, 1);
        EXPECT_EQ(out.FORMS, 1);
        EXPECT_EQ(out.ERROR.toStdString(),
                  "The printer CvdTest did not take the print job: not accepting jobs (Rejecting Jobs). "
                  "Form 1 was sent to it; forms 2 to 3 were not printed." + kRunAgain);
        EXPECT_EQ(Status().toStdString(), "Printing stopped: 1 form sent to the printer CvdTest, 2 not printed.");
        EXPECT_EQ(server.JobsTaken(), 1);
        EXPECT_EQ(LiveBoards(), 8) << "the boards of form 1 only are dealt";
        EXPECT_EQ(layout.formviews, 2);
        EXPECT_EQ(layout.state.NLEFT, 2) << "forms 2 and 3 are left";
        EXPECT_EQ(Log().count(QStringLiteral("****** ERROR ******")), 1);
        layout.beforeJob = nullptr;
        layout.onNumber = nullptr;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RefusedCupsTest, AJobTheSchedulerRefusesIsNotCounted)
{
    // The scheduler keeps one job of the queue at a time, and the queue
    // prints none (they stay pending): the second job is refused although
    // the queue accepts jobs.
    if (!StartCups(QStringLiteral("MaxJobsPerPrinter 1\n")))
        GTEST_SKIP() << "no private CUPS server: " << skipped.toStdString();
    ASSERT_TRUE(cups.Disable());
    const PRINTOUTCOME out = Print(3);
    EXPECT_EQ(out.JOBS, 1);
    EXPECT_EQ(out.FORMS, 1);
    EXPECT_EQ(out.ERROR.toStdString(), "The printer CvdTest did not take the print job: Quota limit reached. "
                                       "Form 1 was sent to it; forms 2 to 3 were not printed." + kRunAgain);
    EXPECT_EQ(Status().toStdString(), "Printing stopped: 1 form sent to the printer CvdTest, 2 not printed.");
    EXPECT_EQ(cups.JobsTaken(), 1);
    EXPECT_EQ(LiveBoards(), 8) << "form 2's boards went back into the queue";
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("****** ERROR ******")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Quota limit reached")) << log.toStdString();

    // Spooled, the run is one job: refused whole, nothing was sent.
    MakeQueue(10);
    const PRINTOUTCOME spooled = Print(2, true);
    EXPECT_EQ(spooled.JOBS, 0);
    EXPECT_EQ(spooled.FORMS, 0);
    EXPECT_EQ(spooled.ERROR.toStdString(), "The printer CvdTest did not take the print job: Quota limit reached. "
                                           "Nothing was sent to it: none of the 2 forms was printed.");
    EXPECT_EQ(Status().toStdString(), "Printing stopped: nothing was sent to the printer CvdTest.");
    EXPECT_EQ(LiveBoards(), 10);
    EXPECT_TRUE(errors.isEmpty());
}

// A print of one document (the set listing, a call list) through a queue
// that rejects jobs: the job ends well, but its output did not reach the
// queue, and the print says so instead of where the document went.
TEST_F(RefusedCupsTest, AOneDocumentPrintTheQueueRefusesIsToldNotPrinted)
{
    if (!StartCups())
        GTEST_SKIP() << "no private CUPS server: " << skipped.toStdString();
    PRINTINGDEVICE device;
    ASSERT_EQ(device.DEVICE(), "CvdTest");
    const auto print = [&device] {
        TESTJOB job(&device, [](TESTJOB& j) {
            if (DC* dc = j.CANVAS())
                dc->FillRect(QRect(0, 0, 50, 50), RGBCOLOR(0, 0, 0));
        });
        EXPECT_TRUE(job.START());
        return job.SENT();
    };
    // Taken while the queue accepts jobs.
    EXPECT_TRUE(device.QUEUESTATE().TAKEN);
    EXPECT_TRUE(print().TAKEN);
    EXPECT_EQ(cups.JobsTaken(), 1);

    ASSERT_TRUE(cups.Reject(QStringLiteral("Out of order")));
    const QUEUEANSWER state = device.QUEUESTATE();
    EXPECT_FALSE(state.TAKEN);
    EXPECT_EQ(state.STATUS, 0x0506);
    EXPECT_EQ(state.REASON.toStdString(), "not accepting jobs (Out of order)");
    TESTJOB job(&device, [](TESTJOB&) {});
    ASSERT_TRUE(job.START()) << "the job ends well";
    const QUEUEANSWER sent = job.SENT();
    EXPECT_FALSE(sent.TAKEN);
    EXPECT_EQ(sent.STATUS, 0x0506) << "the scheduler's status of the refused job";
    EXPECT_EQ(sent.REASON.toStdString(), "not accepting jobs (Out of order)");
    EXPECT_EQ(cups.JobsTaken(), 1);

    GuiTest::ClearBoxes();
    EXPECT_FALSE(TELLIFNOTSENT(&layout, job, QStringLiteral("SPRINTER:START"), QStringLiteral("Bingo Set"),
                               QStringLiteral("Set listing not printed"), QStringLiteral("the set listing")));
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Set listing not printed");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
              "The printer CvdTest did not take the print job: not accepting jobs (Out of order). The set listing "
              "was not printed.");
    EXPECT_EQ(Status().toStdString(), "Printing stopped: nothing was sent to the printer CvdTest.");
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral("****** ERROR ******")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("FUNCNAME    : SPRINTER:START")) << log.toStdString();
    EXPECT_TRUE(log.contains("The set listing was not printed.")) << log.toStdString();
    EXPECT_TRUE(errors.isEmpty());
}
