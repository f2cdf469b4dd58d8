// Descriptors and locks: open-file-description locks on byte regions (tried
// once, or waited for), whole reads and writes at an offset that survive
// interrupted and short transfers, opening, sizes and syncing folders.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"
#include "platform/files/looks.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include "platform/sys/sys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace cvd::dbfcore {

LockResult lockRegion(int fd, bool write, off_t start, off_t len)
{
    const DiskAnswer locked = disk::Lock(fd, write, start, len, QString());
    return locked.isYes() ? LockResult::Ok : locked.isNo() ? LockResult::Busy : LockResult::Error;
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
    const BUSYWAIT wait(QStringLiteral("Waiting for %1, locked by another workstation …").arg(disk::NameOf(path)));
    return lockRegionWait(fd, write, start, len, std::min(timeoutMs, *LockWaitBoundMs()));
}

void unlockRegion(int fd, off_t start, off_t len)
{
    // A lock that cannot be let go here goes with its descriptor (the open
    // file description holds it): nothing waits on this answer.
    (void)disk::Unlock(fd, start, len, QString());
}

qint64 preadSome(int fd, char* buf, qint64 size, off_t offset)
{
    const disk::Moved read = disk::ReadAt(fd, buf, size, offset, QString());
    return read.isYes() ? read.bytes : -1;
}

bool preadAll(int fd, char* buf, qint64 size, off_t offset)
{
    return preadSome(fd, buf, size, offset) == size;
}

bool pwriteAll(int fd, const char* buf, qint64 size, off_t offset)
{
    return disk::WriteAt(fd, buf, size, offset, QString()).isYes();
}

qint64 fileSizeOf(int fd)
{
    const disk::Sized size = disk::SizeOf(fd, QString());
    return size.isYes() ? size.size : -1;
}

int openFile(const QString& path, int flags, int mode)
{
    const disk::Opened opened = disk::Open(path, flags, mode_t(mode));
    return opened.isYes() ? opened.fd : -1;
}

bool fsyncDir(const QString& path)
{
    return FlushFolder(disk::FolderOf(path)).isYes();
}

bool fdNamesPath(int fd, const QString& path)
{
    struct stat a, b;
    return disk::LookOpen(fd, &a, path).isYes() && disk::Look(path, &b, true).isYes() && a.st_dev == b.st_dev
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
    if (const DiskAnswer open = disk::LookOpen(fd, &a, path); !open.isYes())
        return DiskAnswer::cannotTell(QStringLiteral("%1: the open file cannot be looked at: %2").arg(path, errnoText()),
                                      open.error);
    const DiskAnswer named = disk::Look(path, &b, true);
    if (named.isNo())
        return DiskAnswer::no();
    if (named.unknown())
        return DiskAnswer::cannotTell(QStringLiteral("%1: cannot be looked at: %2").arg(path, errnoText()), named.error);
    return DiskAnswer::of(a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}

bool fileSizeKnown(int fd, const QString& path, qint64* size, QString* why)
{
    const disk::Sized sized = disk::SizeOf(fd, path);
    if (!sized.isYes()) {
        if (why)
            *why = sized.why;
        return false;
    }
    *size = sized.size;
    return true;
}

bool renamePath(const QString& from, const QString& to)
{
    return disk::Rename(from, to).isYes();
}

void unlinkPath(const QString& path)
{
    (void)disk::Remove(path);
}

DiskAnswer renameProvenAnswer(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed)
{
    return RenameProven(from, to, landed);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace cvd::dbfcore
