// A disk that fails one file for good, for tests of what a writer tells
// after an I/O error: from the n-th write to the file on, every write, cut
// and flush of it fails with EIO, as on a disk that went bad under it (or,
// with FLUSHES, only its flushes fail). Or a full disk under one folder:
// every write to a file in it, and every cut that would make one longer,
// fails with ENOSPC (files are still made, and shrink). Or a share that will
// not let files of a name go (UnremovableFiles: unlink, and optionally
// ftruncate, of them fail). Or a removal carried out but reported failed,
// the share then dropping (UnlinkLandsButFails). The program's code runs unchanged: this header
// defines pwrite, write, ftruncate, fsync, fdatasync and unlink for the test
// program, and the program's libraries, linked into it statically, call
// these in place of the C library's (they pass every other file on to the
// system). Any source file of a test program may include it: the calls are
// weak definitions, one of which the link keeps, and the state is shared.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/folderflushfaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace diskfaults {

struct Target {
    std::atomic<bool> armed{false};
    dev_t dev = 0;
    ino_t ino = 0;
    int failFrom = 1;
    bool flushesOnly = false;
    bool once = false;
    std::atomic<int> writes{0};
    std::atomic<bool> failing{false};
};

inline Target& target()
{
    static Target t;
    return t;
}

// The folder whose disk is full ("" when none), with a '/' at its end.
inline QByteArray& fullFolder()
{
    static QByteArray folder;
    return folder;
}
inline std::atomic<bool>& fullArmed()
{
    static std::atomic<bool> armed{false};
    return armed;
}

// A removal whose answer was lost, and then the share gone: while it lives,
// the removal of the file (by its last component, in its folder) is carried
// out and then reported failed (EIO), as on a share whose reply was lost;
// with `thenDrops`, from that removal on every write, cut and flush of a file
// of that folder, and the flush of the folder itself, fails with EIO, as once
// the share dropped (looks at names still answer; a FailingLookup beside it
// takes those away too).
struct LandedUnlink {
    std::atomic<bool> armed{false};
    char name[256] = {};
    QByteArray folder;           // canonical, without a '/' at its end
    bool thenDrops = false;
    std::atomic<int> reported{0};
    std::atomic<bool> dropped{false};
};

inline LandedUnlink& landedUnlink()
{
    static LandedUnlink u;
    return u;
}

// Whether the removal of `path`, just carried out, is reported failed.
inline bool unlinkReportedFailed(const char* path)
{
    LandedUnlink& u = landedUnlink();
    if (!u.armed.load())
        return false;
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, u.name) != 0)
        return false;
    const QByteArray folder = slash ? QByteArray(path, int(slash - path)) : QByteArray(".");
    if (QFile::encodeName(QDir(QFile::decodeName(folder)).canonicalPath()) != u.folder)
        return false;
    ++u.reported;
    if (u.thenDrops)
        u.dropped = true;
    errno = EIO;
    return true;
}

// Whether fd is a file of the dropped share's folder, or the folder itself.
inline bool onDroppedShare(int fd)
{
    const LandedUnlink& u = landedUnlink();
    if (!u.armed.load() || !u.dropped.load())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    const QByteArray p(path, int(n));
    return p == u.folder || (p.startsWith(u.folder + '/') && !p.mid(u.folder.size() + 1).contains('/'));
}

class UnlinkLandsButFails {
public:
    UnlinkLandsButFails(const QString& file, bool thenDrops)
    {
        LandedUnlink& u = landedUnlink();
        const QFileInfo info(file);
        std::snprintf(u.name, sizeof u.name, "%s", QFile::encodeName(info.fileName()).constData());
        u.folder = QFile::encodeName(QDir(info.absolutePath()).canonicalPath());
        u.thenDrops = thenDrops;
        u.reported = 0;
        u.dropped = false;
        u.armed = true;
    }
    ~UnlinkLandsButFails()
    {
        landedUnlink().armed = false;
        landedUnlink().dropped = false;
    }
    UnlinkLandsButFails(const UnlinkLandsButFails&) = delete;
    UnlinkLandsButFails& operator=(const UnlinkLandsButFails&) = delete;

    int reported() const { return landedUnlink().reported; }
};

// Whether fd is a file in the full folder (directly in it).
inline bool inFullFolder(int fd)
{
    if (!fullArmed().load())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    const QByteArray p(path, int(n));
    const QByteArray& folder = fullFolder();
    return p.startsWith(folder) && !p.mid(folder.size()).contains('/');
}

// Whether a write of n bytes, or a cut to `len` bytes (isCut), fails for
// want of space (errno ENOSPC).
inline bool noSpace(int fd, bool isCut, off_t len)
{
    if (!inFullFolder(fd))
        return false;
    if (isCut) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || len <= st.st_size)
            return false;
    }
    errno = ENOSPC;
    return true;
}

// Whether a call on fd fails (errno EIO); a write to the file is counted.
inline bool fails(int fd, bool isWrite, bool isFlush)
{
    if (onDroppedShare(fd)) {
        errno = EIO;
        return true;
    }
    Target& t = target();
    if (!t.armed.load())
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != t.dev || st.st_ino != t.ino)
        return false;
    if (t.once) {
        if (!isWrite || ++t.writes != t.failFrom)
            return false;
        errno = EIO;
        return true;
    }
    if (t.flushesOnly) {
        if (!isFlush)
            return false;
    } else if (isWrite && ++t.writes >= t.failFrom) {
        t.failing = true;
    }
    if (!t.flushesOnly && !t.failing)
        return false;
    errno = EIO;
    return true;
}

// While it lives, the file (as it is now: the same file under any name)
// fails from its fromWrite-th write on, or only its flushes; with ONCE, only
// its fromWrite-th write fails (a passing fault), and every other call goes
// through.
class FailingFile {
public:
    static constexpr int FLUSHES = 0;
    enum Mode { FOR_GOOD, ONCE };

    FailingFile(const QString& file, int fromWrite, Mode mode = FOR_GOOD)
    {
        Target& t = target();
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return;
        t.dev = st.st_dev;
        t.ino = st.st_ino;
        t.failFrom = fromWrite;
        t.flushesOnly = fromWrite == FLUSHES && mode == FOR_GOOD;
        t.once = mode == ONCE;
        t.writes = 0;
        t.failing = false;
        t.armed = true;
        armed_ = true;
    }
    ~FailingFile() { target().armed = false; }
    FailingFile(const FailingFile&) = delete;
    FailingFile& operator=(const FailingFile&) = delete;

    bool armed() const { return armed_; }
    // The writes to the file so far, the failed ones included.
    int writes() const { return target().writes; }

private:
    bool armed_ = false;
};

// A share that lets a user write files but not delete them: while it lives,
// removing a file whose name ends with `suffix` fails (EROFS); with
// `alsoCut`, so does cutting such a file shorter (ftruncate), as on a share
// that has gone read-only under it.
struct Unremovable {
    std::atomic<bool> armed{false};
    char suffix[64] = {};
    bool alsoCut = false;
};

inline Unremovable& unremovable()
{
    static Unremovable u;
    return u;
}

inline bool endsWithSuffix(const char* path)
{
    const Unremovable& u = unremovable();
    const size_t n = std::strlen(path), m = std::strlen(u.suffix);
    return n >= m && std::strcmp(path + n - m, u.suffix) == 0;
}

inline bool unremovablePath(const char* path)
{
    return unremovable().armed.load() && endsWithSuffix(path);
}

inline bool uncuttableFd(int fd)
{
    const Unremovable& u = unremovable();
    if (!u.armed.load() || !u.alsoCut)
        return false;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return endsWithSuffix(target);
}

class UnremovableFiles {
public:
    UnremovableFiles(const char* suffix, bool alsoCut)
    {
        Unremovable& u = unremovable();
        std::snprintf(u.suffix, sizeof u.suffix, "%s", suffix);
        u.alsoCut = alsoCut;
        u.armed = true;
    }
    ~UnremovableFiles() { unremovable().armed = false; }
    UnremovableFiles(const UnremovableFiles&) = delete;
    UnremovableFiles& operator=(const UnremovableFiles&) = delete;
};

// While it lives, the disk of `folder` is full: a write to a file in it
// fails with ENOSPC ("No space left on device"), as does a cut that would
// make the file longer. Files in its subfolders are not touched.
class FullFolder {
public:
    explicit FullFolder(const QString& folder)
    {
        QByteArray path = QFile::encodeName(QDir(folder).canonicalPath());
        if (!path.endsWith('/'))
            path += '/';
        fullFolder() = path;
        fullArmed() = true;
    }
    ~FullFolder() { fullArmed() = false; }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
};

} // namespace diskfaults

// The calls, under the C library's names; weak, so that several files of a
// test program (compiled alone or together) may include this header.
#define DISKFAULTS_CALL __attribute__((weak))
DISKFAULTS_CALL ssize_t diskfaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
DISKFAULTS_CALL ssize_t diskfaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
DISKFAULTS_CALL ssize_t diskfaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
DISKFAULTS_CALL int diskfaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
DISKFAULTS_CALL int diskfaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
DISKFAULTS_CALL int diskfaultsFsync(int fd) __asm__("fsync");
DISKFAULTS_CALL int diskfaultsFdatasync(int fd) __asm__("fdatasync");
DISKFAULTS_CALL int diskfaultsUnlink(const char* path) __asm__("unlink");

DISKFAULTS_CALL ssize_t diskfaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    if (diskfaults::fails(fd, true, false) || diskfaults::noSpace(fd, false, 0))
        return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}

DISKFAULTS_CALL ssize_t diskfaultsPwrite64(int fd, const void* buf, size_t n, off_t at)
{
    return diskfaultsPwrite(fd, buf, n, at);
}

DISKFAULTS_CALL ssize_t diskfaultsWrite(int fd, const void* buf, size_t n)
{
    if (diskfaults::fails(fd, true, false) || diskfaults::noSpace(fd, false, 0))
        return -1;
    return ::syscall(SYS_write, fd, buf, n);
}

DISKFAULTS_CALL int diskfaultsFtruncate(int fd, off_t len)
{
    if (diskfaults::uncuttableFd(fd)) {
        errno = EROFS;
        return -1;
    }
    if (diskfaults::fails(fd, false, false) || diskfaults::noSpace(fd, true, len))
        return -1;
    return int(::syscall(SYS_ftruncate, fd, len));
}

DISKFAULTS_CALL int diskfaultsFtruncate64(int fd, off_t len)
{
    return diskfaultsFtruncate(fd, len);
}

DISKFAULTS_CALL int diskfaultsFsync(int fd)
{
    if (diskfaults::fails(fd, false, true))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}

DISKFAULTS_CALL int diskfaultsFdatasync(int fd)
{
    if (diskfaults::fails(fd, false, true))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}

DISKFAULTS_CALL int diskfaultsUnlink(const char* path)
{
    if (diskfaults::unremovablePath(path)) {
        errno = EROFS;
        return -1;
    }
    const int r = int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
    if (r == 0 && diskfaults::unlinkReportedFailed(path))
        return -1;
    return r;
}

// ---------------------------------------------------------------------------
// Renames that fail (FailingRename, renamefaults.h): rename, renameat and
// renameat2 under the C library's names, passed on to the system unless the
// armed guard fails them.
#include "support/renamefaults.h"

DISKFAULTS_CALL int diskfaultsRename(const char* from, const char* to) __asm__("rename");
DISKFAULTS_CALL int diskfaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
DISKFAULTS_CALL int diskfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");

DISKFAULTS_CALL int diskfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (diskfaults::renameFails(from, to))
        return -1;
#ifdef SYS_renameat2
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
#else
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat, fromDir, from, toDir, to));
#endif
}

DISKFAULTS_CALL int diskfaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return diskfaultsRenameat2(fromDir, from, toDir, to, 0);
}

DISKFAULTS_CALL int diskfaultsRename(const char* from, const char* to)
{
    return diskfaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}
