// A disk that fails one file for good, for tests of what a writer tells
// after an I/O error: from the n-th write to the file on, every write, cut
// and flush of it fails with EIO, as on a disk that went bad under it (or,
// with FLUSHES, only its flushes fail). Or a full disk under one folder:
// every write to a file in it, and every cut that would make one longer,
// fails with ENOSPC (files are still made, and shrink). The program's code
// runs unchanged:
// this header defines pwrite, write, ftruncate, fsync and fdatasync for the
// test program, and the program's libraries, linked into it statically,
// call these in place of the C library's (they pass every other file on to
// the system). Include it in ONE source file of a test program.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdio>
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
    Target& t = target();
    if (!t.armed.load())
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != t.dev || st.st_ino != t.ino)
        return false;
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
// fails from its fromWrite-th write on, or only its flushes.
class FailingFile {
public:
    static constexpr int FLUSHES = 0;

    FailingFile(const QString& file, int fromWrite)
    {
        Target& t = target();
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return;
        t.dev = st.st_dev;
        t.ino = st.st_ino;
        t.failFrom = fromWrite;
        t.flushesOnly = fromWrite == FLUSHES;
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

// The calls, under the C library's names.
ssize_t diskfaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
ssize_t diskfaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
ssize_t diskfaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
int diskfaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
int diskfaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
int diskfaultsFsync(int fd) __asm__("fsync");
int diskfaultsFdatasync(int fd) __asm__("fdatasync");

ssize_t diskfaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    if (diskfaults::fails(fd, true, false) || diskfaults::noSpace(fd, false, 0))
        return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}

ssize_t diskfaultsPwrite64(int fd, const void* buf, size_t n, off_t at)
{
    return diskfaultsPwrite(fd, buf, n, at);
}

ssize_t diskfaultsWrite(int fd, const void* buf, size_t n)
{
    if (diskfaults::fails(fd, true, false) || diskfaults::noSpace(fd, false, 0))
        return -1;
    return ::syscall(SYS_write, fd, buf, n);
}

int diskfaultsFtruncate(int fd, off_t len)
{
    if (diskfaults::fails(fd, false, false) || diskfaults::noSpace(fd, true, len))
        return -1;
    return int(::syscall(SYS_ftruncate, fd, len));
}

int diskfaultsFtruncate64(int fd, off_t len)
{
    return diskfaultsFtruncate(fd, len);
}

int diskfaultsFsync(int fd)
{
    if (diskfaults::fails(fd, false, true))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}

int diskfaultsFdatasync(int fd)
{
    if (diskfaults::fails(fd, false, true))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}
