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

// Maps the three-way answer of disk::Lock: yes becomes Ok, no becomes Busy (the region is held
// elsewhere), and anything else becomes Error.
LockResult lockRegion(int fd, bool write, off_t start, off_t len)
{
    const DiskAnswer locked = disk::Lock(fd, write, start, len, QString());
    return locked.isYes() ? LockResult::Ok : locked.isNo() ? LockResult::Busy : LockResult::Error;
}

// Calls attempt until it answers something other than Busy or the deadline passes, and returns
// that last answer, so a timeout shows up as Busy. Even a timeoutMs of zero or less makes one
// attempt. The pauses double from 200 µs (200, 400, 800 … 12800) and then stay at 20 ms.
LockResult waitForLock(const std::function<LockResult()>& attempt, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(timeoutMs);
    int pauseUs = 200;
    for (;;) {
        const LockResult r = attempt();
        // The clock is read after the attempt, so the answer of an attempt made just at the
        // deadline is still returned rather than dropped.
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

// A free region costs one attempt and shows no notice. The BUSYWAIT object is built only when the
// first attempt is Busy, and it lives until the return, so the notice covers the whole wait. The
// wait is the shorter of timeoutMs and the bound from LockWaitBoundMs().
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

DiskAnswer flushFolderOf(const QString& path)
{
    return FlushFolder(disk::FolderOf(path));
}

DiskAnswer lookAt(const QString& path, struct stat* st, bool followLinks)
{
    return LookAt(path, st, followLinks);
}

DiskAnswer pathThere(const QString& path)
{
    return NameThere(path);
}

// Yes only when the path still leads to the same device and inode as the open descriptor. No when
// the path leads to nothing. Cannot-tell when either file cannot be looked at; errnoText reads
// errno when the message is built.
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

DiskAnswer renameProvenAnswer(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed)
{
    return RenameProven(from, to, landed);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads at most `most` bytes from offset 0. O_NOFOLLOW makes a symbolic link fail with ELOOP, and
// O_NONBLOCK keeps a FIFO from holding up the open. *absent is set only when the open answered no.
// why must not be null.
bool readPlainJournal(const QString& path, qint64 most, QByteArray* bytes, QString* why, bool* absent)
{
    if (absent)
        *absent = false;
    const disk::Opened opened = disk::Open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (!opened.isYes()) {
        if (absent)
            *absent = opened.isNo();
        *why = opened.error == ELOOP ? QStringLiteral("it is a symbolic link") : disk::CauseOf(opened.error);
        // errno is reset to the open's error so that a caller's errnoText() describes this
        // failure.
        errno = opened.error;
        return false;
    }
    const int fd = opened.fd;
    struct stat st;
    const DiskAnswer looked = disk::LookOpen(fd, &st, path);
    if (!looked.isYes() || !S_ISREG(st.st_mode)) {
        *why = looked.isYes() ? QStringLiteral("it is not a plain file") : disk::CauseOf(looked.error);
        disk::Drop(fd);   // only read from: its close tells nothing
        return false;
    }
    // The buffer is sized from the stat, clamped to 0..most, so a file larger than most is cut
    // there. A shorter read is trimmed at the truncate below.
    QByteArray read(qsizetype(std::clamp<qint64>(qint64(st.st_size), 0, most)), '\0');
    const disk::Moved got = disk::ReadAt(fd, read.data(), read.size(), 0, path);
    if (!got.isYes())
        *why = disk::CauseOf(got.error);
    disk::Drop(fd);
    if (!got.isYes())
        return false;
    read.truncate(qsizetype(got.bytes));
    *bytes = read;
    return true;
}

} // namespace cvd::dbfcore
