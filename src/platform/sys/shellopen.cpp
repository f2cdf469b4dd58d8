#include "platform/sys/shellopen.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
// glibc 2.36 declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QUrl refuse(OpenRefusal* why, OpenRefusal reason)
{
    if (why)
        *why = reason;
    return QUrl();
}

bool launch(const QUrl& url, const OpenFailed& failed)
{
    return DesktopOpener()(url, failed);
}

bool isXdgOpen(const QString& program)
{
    return disk::NameOf(program) == QLatin1String("xdg-open");
}

// Why the opener did not start, from the error of the start.
QString startFault(const QString& program, int error)
{
    if (error == ENOENT && QStandardPaths::findExecutable(program).isEmpty())
        return isXdgOpen(program) ? program + QStringLiteral(" was not found (it comes with the package xdg-utils)")
                                  : program + QStringLiteral(" was not found");
    return QStringLiteral("%1 could not be started (%2)").arg(program, QString::fromLocal8Bit(std::strerror(error)));
}

// What xdg-open's exit codes mean, as its manual gives them; "" for others.
QString xdgExitMeaning(int code)
{
    switch (code) {
    case 1: return QStringLiteral("it did not accept the address");
    case 2: return QStringLiteral("the file does not exist");
    case 3: return QStringLiteral("a program it needs, such as a web browser, was not found");
    case 4: return QStringLiteral("the program that was to open it failed");
    default: return {};
    }
}

// Why an opener that ended failed, from its wait status; "" when it ended
// well.
QString endFault(const QString& program, int status)
{
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0)
            return {};
        const QString meaning = isXdgOpen(program) ? xdgExitMeaning(code) : QString();
        const QString why = QStringLiteral("%1 ended with exit code %2").arg(program).arg(code);
        return meaning.isEmpty() ? why : why + QStringLiteral(" (") + meaning + QLatin1Char(')');
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return QStringLiteral("%1 was ended by signal %2 (%3)")
            .arg(program)
            .arg(signal)
            .arg(QString::fromLocal8Bit(strsignal(signal)));
    }
    return {};
}

// Reaps an opener whose end nobody watches: a thread of its own waits for it
// (it may run as long as the browser it started).
void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int pidFd(pid_t pid)
{
    return ::pidfd_open(pid, 0);   // close-on-exec by itself
}

// Watches one opener from the message loop: its process descriptor becomes
// readable when it ends; then it is reaped, and an end in an error is told.
// Lives until then (or until the application goes).
class OPENERWATCH : public QSocketNotifier {
public:
    OPENERWATCH(int fd, pid_t pid, QString program, OpenFailed failed)
        : QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance()),
          fd_(fd),
          pid_(pid),
          program_(std::move(program)),
          failed_(std::move(failed))
    {
        QObject::connect(this, &QSocketNotifier::activated, this, [this] { ended(); });
    }
    ~OPENERWATCH() override { disk::Drop(fd_); }   // a process's descriptor: nothing to tell
    OPENERWATCH(const OPENERWATCH&) = delete;
    OPENERWATCH& operator=(const OPENERWATCH&) = delete;

private:
    void ended()
    {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0)
            return;                      // not ended after all: watch on
        setEnabled(false);
        // Told once the watch is done with: the message may open a box with
        // a message loop of its own.
        const QString why = r == pid_ ? endFault(program_, status) : QString();
        const OpenFailed failed = std::move(failed_);
        deleteLater();
        if (!why.isEmpty() && failed)
            failed(why);
    }

    int fd_;
    pid_t pid_;
    QString program_;
    OpenFailed failed_;
};

void watch(pid_t pid, const QString& program, const OpenFailed& failed)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        const int fd = pidFd(pid);
        if (fd >= 0) {
            new OPENERWATCH(fd, pid, program, failed);   // a child of the application; frees itself
            return;
        }
    }
    reapLater(pid);
}

// The desktop's opener.
bool xdgOpen(const QUrl& url, const OpenFailed& failed)
{
    return StartOpener(QStringLiteral("xdg-open"), url, failed);
}

} // namespace

bool StartOpener(const QString& program, const QUrl& url, const OpenFailed& failed)
{
    // One argument and no shell, so the address cannot become a command.
    QByteArray name = QFile::encodeName(program);
    QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    char* argv[] = {name.data(), address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // No table, lock or socket of this program lives on in the browser.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    sigaddset(&usual, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    // A session of its own: what the terminal of this program does (an
    // interrupt, a hang-up) does not end the browser.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = name.isEmpty() ? ENOENT : posix_spawnp(&pid, name.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (failed)
            failed(startFault(program, error));
        return false;
    }
    watch(pid, program, failed);
    return true;
}

QUrl CheckWebAddress(const QString& address, OpenRefusal* why)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return refuse(why, OpenRefusal::Empty);
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refuse(why, OpenRefusal::NotWeb);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return refuse(why, OpenRefusal::NotWeb);
    if (why)
        *why = OpenRefusal::None;
    return url;
}

QUrl CheckPdfFile(const QString& path, OpenRefusal* why)
{
    if (path.trimmed().isEmpty())
        return refuse(why, OpenRefusal::Empty);
    // A file that cannot be looked at or read is refused as one that is no
    // PDF file: nothing is shown that was not proven one.
    const disk::QtLook info(path);
    if (!disk::IsAbsolute(path) || !info.isFile() || disk::SuffixOf(path).compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return refuse(why, OpenRefusal::NotPdf);
    const disk::Bytes head = disk::ReadHead(disk::AbsoluteOf(path), 5);
    if (!head.isYes() || head.bytes != QByteArray("%PDF-"))
        return refuse(why, OpenRefusal::NotPdf);
    if (why)
        *why = OpenRefusal::None;
    return QUrl::fromLocalFile(info.real());
}

QUrl CheckMailAddress(const QString& address, OpenRefusal* why)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return refuse(why, OpenRefusal::Empty);
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refuse(why, OpenRefusal::NotMail);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto") || url.path().isEmpty()
        || url.path().startsWith(QLatin1Char('-')))
        return refuse(why, OpenRefusal::NotMail);
    if (why)
        *why = OpenRefusal::None;
    return url;
}

bool OpenWebAddress(const QString& address, const OpenFailed& failed)
{
    const QUrl url = CheckWebAddress(address);
    return !url.isEmpty() && launch(url, failed);
}

bool OpenPdfFile(const QString& path, const OpenFailed& failed)
{
    const QUrl url = CheckPdfFile(path);
    return !url.isEmpty() && launch(url, failed);
}

bool OpenMailAddress(const QString& address, const OpenFailed& failed)
{
    const QUrl url = CheckMailAddress(address);
    return !url.isEmpty() && launch(url, failed);
}

SEAM<DESKTOPOPENER>& DesktopOpener()
{
    static SEAM<DESKTOPOPENER> f("DesktopOpener", xdgOpen);
    return f;
}
