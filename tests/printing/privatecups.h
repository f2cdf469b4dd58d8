// A private CUPS server for the tests: cupsd on a loopback port with its own
// configuration, spool and logs in a temporary folder, a cups-pdf queue
// "CvdTest" as its default printer writing into that folder (through a
// cups-pdf configuration of its own), CUPS_SERVER naming it for the test's
// process while it runs. Needs root, cupsd, lpadmin and the cups-pdf backend;
// Start says why when it cannot be had.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <dlfcn.h>

namespace cupstest {

inline QString run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

inline bool writeFile(const QString& path, const QString& text)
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
inline void ForgetCupsServer()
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

}  // namespace cupstest

using cupstest::PrivateCups;
