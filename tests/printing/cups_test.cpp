// A real CUPS queue: a private cupsd on a loopback port with its own
// configuration in a temporary folder, a cups-pdf queue as the default
// printer, and a print run through it; the PDF the queue writes is read back
// (its pages, each with its own serial and board). The queue has a cups-pdf
// configuration of its own that writes into the temporary folder, so what
// anything else prints through cups-pdf meanwhile is never taken for its
// output. Skips with a message when cupsd, the cups-pdf backend or the queue
// cannot be set up. The test holds whatever ran before it in the process: a
// default-printer lookup made before the private server was named (as other
// tests of this program make) does not keep the lookup on the machine's own
// server.
#include <gtest/gtest.h>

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
    bool Start(QString* why)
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
        port_ = 20000 + int(QCoreApplication::applicationPid() % 20000);
        const QString etc = root_ + QStringLiteral("/etc");
        writeFile(etc + "/cupsd.conf", QStringLiteral(
            "Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(port_));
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
        configName_ = QStringLiteral("cvdtest%1").arg(QCoreApplication::applicationPid());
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
