// Every file call failed in turn, as SQLite tests its pager: while an
// IOFAULTS lives, each call of the covered kinds that touches a file under
// one folder (the folder itself included) is counted, and the n-th fails
// with EIO, either that call alone (ONCE) or it and every later one
// (FORGOOD), as on a disk that went bad under the writer. With n = 0
// nothing fails and the calls are only counted, to learn how many a clean
// run makes. A file of the folder may be spared (the error log, where a
// failure is told): its calls are counted but never fail.
//
// The kinds: writes (write, pwrite), flushes (fsync, fdatasync), renames
// (rename, renameat, renameat2, link, linkat), removals (unlink, unlinkat),
// cuts (ftruncate, truncate) and opens (open, openat, creat, mkstemp and
// their 64-bit and checked names). The program's code runs unchanged: this
// header defines these calls for the test program, and the program's
// libraries, linked into it statically, call them in place of the C
// library's (Qt's QFile ends in the same calls, through the program's
// definitions); every other file is passed on to the system untouched.
//
// It defines some of the calls tests/support/diskfaults.h defines (pwrite,
// write, ftruncate, fsync, fdatasync, unlink): include ONE of the two, in
// ONE source file of a test program.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace iofaults {

enum class MODE { ONCE, FORGOOD };

struct CALL {
    std::string KIND;   // "write", "flush", "rename", "unlink", "truncate", "open"
    std::string PATH;   // the file (for a rename: "from -> to")
    bool FAILED = false;
};

struct State {
    std::atomic<bool> armed{false};
    char folder[4096] = {};    // with a '/' at its end
    size_t folderLen = 0;
    int failAt = 0;            // 0: count only
    MODE mode = MODE::ONCE;
    char spared[256] = {};     // a file name whose calls never fail ("" none)
    std::atomic<int> count{0};
    std::mutex logLock;
    std::vector<CALL> log;
};

inline State& state()
{
    static State s;
    return s;
}

// Whether the absolute path lies in the folder (or is the folder).
inline bool inFolder(const char* path)
{
    const State& s = state();
    if (!path || path[0] != '/')
        return false;
    if (std::strncmp(path, s.folder, s.folderLen) == 0)
        return true;
    // The folder itself, without its '/'.
    return std::strlen(path) == s.folderLen - 1 && std::strncmp(path, s.folder, s.folderLen - 1) == 0;
}

// The absolute path of path taken from dirfd (AT_FDCWD: the current folder).
inline std::string absolute(int dirfd, const char* path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    char base[4096];
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(base, sizeof base))
            return {};
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = ::readlink(link, base, sizeof base - 1);
        if (n <= 0)
            return {};
        base[n] = '\0';
    }
    return std::string(base) + '/' + path;
}

// The path of the open file fd ("" when it cannot be told).
inline std::string pathOf(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, size_t(n));
}

// Counts a call of `kind` on the path(s); true (errno EIO) when it is to fail.
inline bool fails(const char* kind, const std::string& path, const std::string& other = std::string())
{
    State& s = state();
    if (!s.armed.load())
        return false;
    if (!inFolder(path.c_str()) && (other.empty() || !inFolder(other.c_str())))
        return false;
    const int n = ++s.count;
    const size_t m = std::strlen(s.spared);
    const bool spared = m > 0 && path.size() > m && path.compare(path.size() - m, m, s.spared) == 0
                        && path[path.size() - m - 1] == '/';
    const bool fail = !spared && s.failAt > 0 && (n == s.failAt || (s.mode == MODE::FORGOOD && n > s.failAt));
    {
        std::lock_guard<std::mutex> hold(s.logLock);
        s.log.push_back({kind, other.empty() ? path : path + " -> " + other, fail});
    }
    if (fail)
        errno = EIO;
    return fail;
}

inline bool failsFd(const char* kind, int fd)
{
    if (!state().armed.load())
        return false;
    return fails(kind, pathOf(fd));
}

inline bool failsAt(const char* kind, int dirfd, const char* path)
{
    if (!state().armed.load())
        return false;
    return fails(kind, absolute(dirfd, path));
}

// While it lives, the file calls under `folder` are counted, and the
// failAt-th (0: none) fails in the mode given; the calls on the file of the
// folder named `spared` are counted but pass.
class IOFAULTS {
public:
    IOFAULTS(const QString& folder, int failAt, MODE mode, const char* spared = "")
    {
        State& s = state();
        QByteArray path = QFile::encodeName(QDir(folder).canonicalPath());
        if (!path.endsWith('/'))
            path += '/';
        std::snprintf(s.folder, sizeof s.folder, "%s", path.constData());
        s.folderLen = std::strlen(s.folder);
        s.failAt = failAt;
        s.mode = mode;
        std::snprintf(s.spared, sizeof s.spared, "%s", spared);
        s.count = 0;
        {
            std::lock_guard<std::mutex> hold(s.logLock);
            s.log.clear();
        }
        s.armed = true;
    }
    ~IOFAULTS() { state().armed = false; }
    IOFAULTS(const IOFAULTS&) = delete;
    IOFAULTS& operator=(const IOFAULTS&) = delete;

    // The calls counted so far.
    int calls() const { return state().count; }
    // The calls counted so far, in order.
    std::vector<CALL> log() const
    {
        std::lock_guard<std::mutex> hold(state().logLock);
        return state().log;
    }
    // The n-th call counted (1-based), "" when there is none.
    std::string call(int n) const
    {
        const std::vector<CALL> all = log();
        if (n < 1 || size_t(n) > all.size())
            return {};
        return all[size_t(n) - 1].KIND + " " + all[size_t(n) - 1].PATH;
    }
    // Whether a call failed.
    bool anyFailed() const
    {
        for (const CALL& c : log())
            if (c.FAILED)
                return true;
        return false;
    }
};

inline int openMode(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

template <class F>
inline F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace iofaults

// The calls, under the C library's names.
extern "C" {
ssize_t iofaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
int iofaultsFsync(int fd) __asm__("fsync");
int iofaultsFdatasync(int fd) __asm__("fdatasync");
int iofaultsRename(const char* from, const char* to) __asm__("rename");
int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
int iofaultsLink(const char* from, const char* to) __asm__("link");
int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) __asm__("linkat");
int iofaultsUnlink(const char* path) __asm__("unlink");
int iofaultsUnlinkat(int dir, const char* path, int flags) __asm__("unlinkat");
int iofaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
int iofaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
int iofaultsTruncate(const char* path, off_t len) __asm__("truncate");
int iofaultsTruncate64(const char* path, off_t len) __asm__("truncate64");
int iofaultsOpen(const char* path, int flags, ...) __asm__("open");
int iofaultsOpen64(const char* path, int flags, ...) __asm__("open64");
int iofaultsOpen2(const char* path, int flags) __asm__("__open_2");
int iofaultsOpen64_2(const char* path, int flags) __asm__("__open64_2");
int iofaultsOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
int iofaultsOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");
int iofaultsOpenat2(int dir, const char* path, int flags) __asm__("__openat_2");
int iofaultsOpenat64_2(int dir, const char* path, int flags) __asm__("__openat64_2");
int iofaultsCreat(const char* path, mode_t mode) __asm__("creat");
int iofaultsCreat64(const char* path, mode_t mode) __asm__("creat64");
int iofaultsMkstemp(char* tmpl) __asm__("mkstemp");
int iofaultsMkstemp64(char* tmpl) __asm__("mkstemp64");
int iofaultsMkostemp(char* tmpl, int flags) __asm__("mkostemp");
int iofaultsMkostemp64(char* tmpl, int flags) __asm__("mkostemp64");
}

ssize_t iofaultsWrite(int fd, const void* buf, size_t n)
{
    if (iofaults::failsFd("write", fd))
        return -1;
    return ::syscall(SYS_write, fd, buf, n);
}

ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    if (iofaults::failsFd("write", fd))
        return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}

ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at)
{
    return iofaultsPwrite(fd, buf, n, at);
}

int iofaultsFsync(int fd)
{
    if (iofaults::failsFd("flush", fd))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}

int iofaultsFdatasync(int fd)
{
    if (iofaults::failsFd("flush", fd))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}

int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (iofaults::state().armed.load()
        && iofaults::fails("rename", iofaults::absolute(fromDir, from), iofaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return iofaultsRenameat2(fromDir, from, toDir, to, 0);
}

int iofaultsRename(const char* from, const char* to)
{
    return iofaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (iofaults::state().armed.load()
        && iofaults::fails("rename", iofaults::absolute(fromDir, from), iofaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

int iofaultsLink(const char* from, const char* to)
{
    return iofaultsLinkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int iofaultsUnlinkat(int dir, const char* path, int flags)
{
    if (iofaults::failsAt("unlink", dir, path))
        return -1;
    return int(::syscall(SYS_unlinkat, dir, path, flags));
}

int iofaultsUnlink(const char* path)
{
    return iofaultsUnlinkat(AT_FDCWD, path, 0);
}

int iofaultsFtruncate(int fd, off_t len)
{
    if (iofaults::failsFd("truncate", fd))
        return -1;
    return int(::syscall(SYS_ftruncate, fd, len));
}

int iofaultsFtruncate64(int fd, off_t len)
{
    return iofaultsFtruncate(fd, len);
}

int iofaultsTruncate(const char* path, off_t len)
{
    if (iofaults::failsAt("truncate", AT_FDCWD, path))
        return -1;
    return int(::syscall(SYS_truncate, path, len));
}

int iofaultsTruncate64(const char* path, off_t len)
{
    return iofaultsTruncate(path, len);
}

int iofaultsOpenat2(int dir, const char* path, int flags)
{
    return iofaultsOpenat(dir, path, flags);
}

int iofaultsOpenat64_2(int dir, const char* path, int flags)
{
    return iofaultsOpenat(dir, path, flags);
}

int iofaultsOpenat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    if (iofaults::failsAt("open", dir, path))
        return -1;
    return int(::syscall(SYS_openat, dir, path, flags, mode));
}

int iofaultsOpenat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(dir, path, flags, mode);
}

int iofaultsOpen(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(AT_FDCWD, path, flags, mode);
}

int iofaultsOpen64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(AT_FDCWD, path, flags, mode);
}

int iofaultsOpen2(const char* path, int flags)
{
    return iofaultsOpenat(AT_FDCWD, path, flags);
}

int iofaultsOpen64_2(const char* path, int flags)
{
    return iofaultsOpenat(AT_FDCWD, path, flags);
}

int iofaultsCreat(const char* path, mode_t mode)
{
    return iofaultsOpenat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, int(mode));
}

int iofaultsCreat64(const char* path, mode_t mode)
{
    return iofaultsCreat(path, mode);
}

int iofaultsMkostemp(char* tmpl, int flags)
{
    if (iofaults::failsAt("open", AT_FDCWD, tmpl))
        return -1;
    using FN = int (*)(char*, int);
    static const FN real = iofaults::next<FN>("mkostemp");
    return real(tmpl, flags);
}

int iofaultsMkostemp64(char* tmpl, int flags)
{
    return iofaultsMkostemp(tmpl, flags);
}

int iofaultsMkstemp(char* tmpl)
{
    return iofaultsMkostemp(tmpl, 0);
}

int iofaultsMkstemp64(char* tmpl)
{
    return iofaultsMkostemp(tmpl, 0);
}
