// Descriptors and locks: open-file-description locks on byte regions (tried
// once, or waited for), whole reads and writes at an offset that survive
// interrupted and short transfers, opening, sizes and syncing folders.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"
#include "platform/files/looks.h"

#include "platform/sys/sys.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cvd::dbfcore {

LockResult lockRegion(int fd, bool write, off_t start, off_t len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return LockResult::Ok;
    return (errno == EAGAIN || errno == EACCES) ? LockResult::Busy : LockResult::Error;
}

LockResult waitForLock(const std::function<LockResult()>& attempt, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(timeoutMs);
    int pauseUs = 200;
    for (;;) {
        const LockResult r = attempt();
        if (r != LockResult::Busy || clock::now() >= until)
            return r;
        writePoint("lock:waiting");
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        pauseUs = std::min(pauseUs * 2, 20000);
    }
}

LockResult lockRegionWait(int fd, bool write, off_t start, off_t len, int timeoutMs)
{
    return waitForLock([&] { return lockRegion(fd, write, start, len); }, timeoutMs);
}

LockResult lockRegionWaitTold(int fd, const QString& path, bool write, off_t start, off_t len, int timeoutMs)
{
    const LockResult r = lockRegion(fd, write, start, len);
    if (r != LockResult::Busy)
        return r;
    const BUSYWAIT wait(QStringLiteral("Waiting for %1, locked by another workstation …").arg(QFileInfo(path).fileName()));
    return lockRegionWait(fd, write, start, len, std::min(timeoutMs, *LockWaitBoundMs()));
}

void unlockRegion(int fd, off_t start, off_t len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

qint64 preadSome(int fd, char* buf, qint64 size, off_t offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool preadAll(int fd, char* buf, qint64 size, off_t offset)
{
    return preadSome(fd, buf, size, offset) == size;
}

bool pwriteAll(int fd, const char* buf, qint64 size, off_t offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, buf + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

qint64 fileSizeOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

int openFile(const QString& path, int flags, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(p.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool fsyncDir(const QString& path)
{
    return FlushFolder(QFileInfo(path).absolutePath());
}

bool fdNamesPath(int fd, const QString& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

DiskAnswer lookAt(const QString& path, struct stat* st, bool followLinks)
{
    return LookAt(path, st, followLinks);
}

DiskAnswer pathThere(const QString& path)
{
    return NameThere(path);
}

DiskAnswer fdNamesPathAnswer(int fd, const QString& path)
{
    struct stat a, b;
    if (::fstat(fd, &a) != 0)
        return DiskAnswer::cannotTell(QStringLiteral("%1: the open file cannot be looked at: %2").arg(path, errnoText()));
    if (::stat(QFile::encodeName(path).constData(), &b) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return DiskAnswer::no();
        return DiskAnswer::cannotTell(QStringLiteral("%1: cannot be looked at: %2").arg(path, errnoText()));
    }
    return DiskAnswer::of(a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}

bool fileSizeKnown(int fd, const QString& path, qint64* size, QString* why)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        if (why)
            *why = QStringLiteral("%1: its size cannot be read: %2").arg(path, errnoText());
        return false;
    }
    *size = st.st_size;
    return true;
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void unlinkPath(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

DiskAnswer renameProvenAnswer(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed)
{
    return RenameProven(from, to, landed);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool readPlainJournal(const QString& path, qint64 most, QByteArray* bytes, QString* why, bool* absent)
{
    if (absent)
        *absent = false;
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (absent)
            *absent = errno == ENOENT || errno == ENOTDIR;
        *why = errno == ELOOP ? QStringLiteral("it is a symbolic link") : errnoText();
        return false;
    }
    struct stat st;
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        *why = looked ? QStringLiteral("it is not a plain file") : errnoText();
        ::close(fd);
        return false;
    }
    QByteArray read(qsizetype(std::clamp<qint64>(qint64(st.st_size), 0, most)), '\0');
    const qint64 n = preadSome(fd, read.data(), read.size(), 0);
    if (n < 0)
        *why = errnoText();
    ::close(fd);
    if (n < 0)
        return false;
    read.truncate(qsizetype(n));
    *bytes = read;
    return true;
}

} // namespace cvd::dbfcore
