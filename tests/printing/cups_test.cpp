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
#include "printing/printrun.h"
#include "support/scripted.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>

#include <dlfcn.h>
#include <unistd.h>

namespace {

QString run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return true;
}

// The CUPS library finds its server once per thread (CUPS_SERVER is read at
// the first lookup) and keeps it and its connection: a lookup made before
// CUPS_SERVER named the private server would go on asking the machine's own.
// cupsSetServer(NULL) forgets both, so the next lookup reads CUPS_SERVER
// again. A library not loaded yet has found no server: nothing to forget.
void ForgetCupsServer()
{
    void* lib = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return;
    if (auto set = reinterpret_cast<void (*)(const char*)>(dlsym(lib, "cupsSetServer")))
        set(nullptr);
    dlclose(lib);
}

// The private print server.
class PrivateCups {
public:
    // `conf`: further lines of cupsd.conf (limits of the scheduler).
    bool Start(QString* why, const QString& conf = QString())
    {
        const QString backend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        for (const QString& need : {QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("/usr/sbin/lpadmin"), backend, ppd})
            if (!QFile::exists(need)) {
                *why = need + QStringLiteral(" is not installed (cups-daemon, cups-client, printer-driver-cups-pdf)");
                return false;
            }
        if (!dir_.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        root_ = dir_.path();
        QFile::setPermissions(root_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther);
        for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out", "cpspool"}) {
            QDir(root_).mkpath(QString::fromLatin1(sub));
            const bool config = QString::fromLatin1(sub).startsWith(QLatin1String("etc"));
            QFile::setPermissions(root_ + "/" + sub, QFileDevice::Permissions(config ? 0x7755 : 0x7777));
        }
        // A port and a cups-pdf configuration of each server's own: the
        // servers of one test program follow one another.
        static int servers = 0;
        ++servers;
        port_ = 20000 + int((QCoreApplication::applicationPid() * 7 + servers * 1009) % 20000);
        const QString etc = root_ + QStringLiteral("/etc");
        writeFile(etc + "/cupsd.conf", QStringLiteral(
            "Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n%2").arg(port_).arg(conf));
        writeFile(etc + "/cups-files.conf", QStringLiteral(
            "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
            "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
            "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSandboxing Relaxed\n").arg(root_));
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {"-f", "-c", etc + "/cupsd.conf", "-s", etc + "/cups-files.conf"});
        if (!cupsd_.waitForStarted(10000)) {
            *why = QStringLiteral("cupsd cannot be started");
            return false;
        }
        server_ = QStringLiteral("127.0.0.1:%1").arg(port_);
        // cups-pdf reads the configuration named after the device's URI
        // ("cups-pdf:/NAME" reads cups-pdf-NAME.conf) from its fixed folder:
        // this queue's own, writing into the temporary folder.
        configName_ = QStringLiteral("cvdtest%1x%2").arg(QCoreApplication::applicationPid()).arg(servers);
        config_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(configName_);
        if (!writeFile(config_, QStringLiteral("Out %1\nAnonDirName %1\nLabel 1\n").arg(OutFolder()))) {
            *why = QStringLiteral("cannot write ") + config_;
            config_.clear();
            return false;
        }
        // Wait for the server to answer, then add the queue.
        QElapsedTimer t;
        t.start();
        int code = -1;
        QString out;
        while (t.elapsed() < 15000) {
            if (cupsd_.state() != QProcess::Running) {
                *why = QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(cupsd_.readAll()) + Log();
                return false;
            }
            out = run(QStringLiteral("/usr/sbin/lpadmin"),
                      {"-h", server_, "-p", "CvdTest", "-E", "-v", "cups-pdf:/" + configName_, "-P", ppd}, &code);
            if (code == 0)
                break;
            QThread::msleep(200);
        }
        if (code != 0) {
            *why = QStringLiteral("the cups-pdf queue cannot be added: ") + out + Log();
            return false;
        }
        run(QStringLiteral("/usr/sbin/lpadmin"), {"-h", server_, "-d", "CvdTest"}, &code);
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        oldServer_ = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", server_.toLocal8Bit());
        ForgetCupsServer();
        named_ = true;
        return true;
    }
    ~PrivateCups()
    {
        // The tests after this one look up printers where they did before.
        if (named_) {
            if (hadServer_)
                qputenv("CUPS_SERVER", oldServer_);
            else
                qunsetenv("CUPS_SERVER");
            ForgetCupsServer();
        }
        RemoveOutputs();
        if (cupsd_.state() == QProcess::Running) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000))
                cupsd_.kill();
        }
        if (!config_.isEmpty())
            QFile::remove(config_);
    }
    // The queue stops taking jobs (cupsreject), with the reason given or the
    // scheduler's own ("Rejecting Jobs"); or stops printing them and keeps
    // them (cupsdisable). False when the command failed.
    bool Reject(const QString& reason = QString())
    {
        QStringList args{"-h", server_};
        if (!reason.isEmpty())
            args << "-r" << reason;
        int code = -1;
        run(QStringLiteral("/usr/sbin/cupsreject"), args << QStringLiteral("CvdTest"), &code);
        return code == 0;
    }
    bool Disable()
    {
        int code = -1;
        run(QStringLiteral("/usr/sbin/cupsdisable"), {"-h", server_, "CvdTest"}, &code);
        return code == 0;
    }
    // The jobs the scheduler holds or held for the queue (lpstat, one line
    // each): the jobs it took.
    int JobsTaken() const
    {
        const QString out = run(QStringLiteral("lpstat"), {"-h", server_, "-W", "all", "-o", "CvdTest"});
        return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }
    // The PDFs the queue has written: its own output folder holds nothing else.
    QStringList Outputs() const
    {
        QStringList files;
        for (const QString& f : QDir(OutFolder()).entryList({"*.pdf"}, QDir::Files))
            files << OutFolder() + "/" + f;
        return files;
    }
    void RemoveOutputs() const
    {
        for (const QString& f : Outputs())
            QFile::remove(f);
    }
    QString OutFolder() const { return root_ + QStringLiteral("/out"); }
    QString Log() const
    {
        QFile f(root_ + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }
private:
    QTemporaryDir dir_;
    QString root_, server_, configName_, config_;
    QByteArray oldServer_;
    bool hadServer_ = false;
    bool named_ = false;                 // CUPS_SERVER names this server
    int port_ = 0;
    QProcess cupsd_;
};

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
                  "Form 1 was sent to it; forms 2 to 3 were not printed.");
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
                                       "Form 1 was sent to it; forms 2 to 3 were not printed.");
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
