// Every file call under one folder failed in turn, with the kinds a look-up
// and a read make as well as those of a write: while a CALLFAULTS lives,
// each call of the covered kinds that touches a file under the folder (the
// folder itself included) is counted, and the n-th fails with EIO, that
// call alone (ONCE) or it and every later one (FORGOOD). With n = 0 nothing
// fails and the calls are only counted. A file of the folder may be spared.
//
// The kinds: open (open, openat, creat, mkstemp and their 64-bit and
// checked names), stat (stat, lstat, fstat, fstatat, statx and the 64-bit
// names), read (read, pread), write (write, pwrite), flush (fsync,
// fdatasync), lock (fcntl's lock commands), close (the descriptor is still
// let go, as close(2) does), rename (rename, renameat, renameat2, link,
// linkat), unlink (unlink, unlinkat), truncate (ftruncate, truncate) and
// list (opendir, and the first readdir of each listing: a listing fails
// at its start or not at all, which keeps the count of a loop low). The program's code runs unchanged: this header
// defines these calls for the test program, and the program's libraries,
// linked into it statically, call them in place of the C library's (Qt's
// file calls end in the same names, through the program's definitions).
//
// It defines the calls iofaults.h, diskfaults.h and renamefaults.h define
// and more: include it in ONE source file of a test program that includes
// none of those.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace callfaults {

enum class MODE { ONCE, FORGOOD };

struct State {
    std::atomic<bool> armed{false};
    char folder[4096] = {};    // with a '/' at its end
    size_t folderLen = 0;
    int failAt = 0;
    MODE mode = MODE::ONCE;
    char spared[256] = {};
    std::atomic<int> count{0};
    std::mutex logLock;
    std::vector<std::string> log;   // "<kind> <path>", a failed one marked "!"
    std::vector<DIR*> listings;     // opened, their first entry not yet read
};

inline State& state()
{
    static State s;
    return s;
}

inline bool inFolder(const std::string& path)
{
    const State& s = state();
    if (path.empty() || path[0] != '/')
        return false;
    if (path.compare(0, s.folderLen, s.folder) == 0)
        return true;
    return path.size() == s.folderLen - 1 && path.compare(0, s.folderLen - 1, s.folder, s.folderLen - 1) == 0;
}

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

inline std::string pathOf(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n <= 0 ? std::string() : std::string(path, size_t(n));
}

// Counts a call of `kind` on the path(s); true (errno EIO) when it is to fail.
inline bool fails(const char* kind, const std::string& path, const std::string& other = std::string())
{
    State& s = state();
    if (!s.armed.load())
        return false;
    if (!inFolder(path) && (other.empty() || !inFolder(other)))
        return false;
    const int n = ++s.count;
    const size_t m = std::strlen(s.spared);
    const bool spared = m > 0 && path.size() > m && path.compare(path.size() - m, m, s.spared) == 0
                        && path[path.size() - m - 1] == '/';
    const bool fail = !spared && s.failAt > 0 && (n == s.failAt || (s.mode == MODE::FORGOOD && n > s.failAt));
    {
        std::lock_guard<std::mutex> hold(s.logLock);
        s.log.push_back(std::string(fail ? "!" : "") + kind + " " + (other.empty() ? path : path + " -> " + other));
    }
    if (fail)
        errno = EIO;
    return fail;
}

inline bool failsFd(const char* kind, int fd)
{
    return state().armed.load() && fails(kind, pathOf(fd));
}

inline bool failsAt(const char* kind, int dirfd, const char* path)
{
    return state().armed.load() && fails(kind, absolute(dirfd, path));
}

template <class F>
inline F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

inline int openMode(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

// While it lives, the file calls under `folder` are counted, and the
// failAt-th (0: none) fails in the mode given; the calls on the file of the
// folder named `spared` are counted but pass.
class CALLFAULTS {
public:
    CALLFAULTS(const QString& folder, int failAt, MODE mode, const char* spared = "")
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
            s.listings.clear();
        }
        s.armed = true;
    }
    ~CALLFAULTS() { state().armed = false; }
    CALLFAULTS(const CALLFAULTS&) = delete;
    CALLFAULTS& operator=(const CALLFAULTS&) = delete;

    int calls() const { return state().count; }
    // The n-th call counted (1-based), "" when there is none.
    std::string call(int n) const
    {
        std::lock_guard<std::mutex> hold(state().logLock);
        return n >= 1 && size_t(n) <= state().log.size() ? state().log[size_t(n) - 1] : std::string();
    }
};

} // namespace callfaults

extern "C" {
ssize_t callfaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
ssize_t callfaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
ssize_t callfaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
ssize_t callfaultsRead(int fd, void* buf, size_t n) __asm__("read");
ssize_t callfaultsPread(int fd, void* buf, size_t n, off_t at) __asm__("pread");
ssize_t callfaultsPread64(int fd, void* buf, size_t n, off_t at) __asm__("pread64");
int callfaultsFsync(int fd) __asm__("fsync");
int callfaultsFdatasync(int fd) __asm__("fdatasync");
int callfaultsClose(int fd) __asm__("close");
int callfaultsFcntl(int fd, int cmd, ...) __asm__("fcntl");
int callfaultsFcntl64(int fd, int cmd, ...) __asm__("fcntl64");
int callfaultsStat(const char* path, struct stat* st) __asm__("stat");
int callfaultsStat64(const char* path, struct stat* st) __asm__("stat64");
int callfaultsLstat(const char* path, struct stat* st) __asm__("lstat");
int callfaultsLstat64(const char* path, struct stat* st) __asm__("lstat64");
int callfaultsFstat(int fd, struct stat* st) __asm__("fstat");
int callfaultsFstat64(int fd, struct stat* st) __asm__("fstat64");
int callfaultsFstatat(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat");
int callfaultsFstatat64(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat64");
int callfaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st) __asm__("statx");
int callfaultsRename(const char* from, const char* to) __asm__("rename");
int callfaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
int callfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
int callfaultsLink(const char* from, const char* to) __asm__("link");
int callfaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) __asm__("linkat");
int callfaultsUnlink(const char* path) __asm__("unlink");
int callfaultsUnlinkat(int dir, const char* path, int flags) __asm__("unlinkat");
int callfaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
int callfaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
int callfaultsTruncate(const char* path, off_t len) __asm__("truncate");
int callfaultsTruncate64(const char* path, off_t len) __asm__("truncate64");
int callfaultsOpen(const char* path, int flags, ...) __asm__("open");
int callfaultsOpen64(const char* path, int flags, ...) __asm__("open64");
int callfaultsOpen2(const char* path, int flags) __asm__("__open_2");
int callfaultsOpen64_2(const char* path, int flags) __asm__("__open64_2");
int callfaultsOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
int callfaultsOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");
int callfaultsOpenat2(int dir, const char* path, int flags) __asm__("__openat_2");
int callfaultsOpenat64_2(int dir, const char* path, int flags) __asm__("__openat64_2");
int callfaultsCreat(const char* path, mode_t mode) __asm__("creat");
int callfaultsCreat64(const char* path, mode_t mode) __asm__("creat64");
int callfaultsMkostemp(char* tmpl, int flags) __asm__("mkostemp");
int callfaultsMkostemp64(char* tmpl, int flags) __asm__("mkostemp64");
int callfaultsMkstemp(char* tmpl) __asm__("mkstemp");
int callfaultsMkstemp64(char* tmpl) __asm__("mkstemp64");
DIR* callfaultsOpendir(const char* path) __asm__("opendir");
struct dirent* callfaultsReaddir(DIR* d) __asm__("readdir");
struct dirent64* callfaultsReaddir64(DIR* d) __asm__("readdir64");
}

ssize_t callfaultsWrite(int fd, const void* buf, size_t n)
{
    return callfaults::failsFd("write", fd) ? -1 : ::syscall(SYS_write, fd, buf, n);
}
ssize_t callfaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    return callfaults::failsFd("write", fd) ? -1 : ::syscall(SYS_pwrite64, fd, buf, n, at);
}
ssize_t callfaultsPwrite64(int fd, const void* buf, size_t n, off_t at) { return callfaultsPwrite(fd, buf, n, at); }
ssize_t callfaultsRead(int fd, void* buf, size_t n)
{
    return callfaults::failsFd("read", fd) ? -1 : ::syscall(SYS_read, fd, buf, n);
}
ssize_t callfaultsPread(int fd, void* buf, size_t n, off_t at)
{
    return callfaults::failsFd("read", fd) ? -1 : ::syscall(SYS_pread64, fd, buf, n, at);
}
ssize_t callfaultsPread64(int fd, void* buf, size_t n, off_t at) { return callfaultsPread(fd, buf, n, at); }
int callfaultsFsync(int fd) { return callfaults::failsFd("flush", fd) ? -1 : int(::syscall(SYS_fsync, fd)); }
int callfaultsFdatasync(int fd) { return callfaults::failsFd("flush", fd) ? -1 : int(::syscall(SYS_fdatasync, fd)); }
int callfaultsClose(int fd)
{
    const bool fail = callfaults::failsFd("close", fd);
    const int r = int(::syscall(SYS_close, fd));
    if (fail) {
        errno = EIO;
        return -1;
    }
    return r;
}
int callfaultsFcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const bool lock = cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK
                      || cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK;
    if (lock && callfaults::failsFd("lock", fd))
        return -1;
    return int(::syscall(SYS_fcntl, fd, cmd, arg));
}
int callfaultsFcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return callfaultsFcntl(fd, cmd, arg);
}
int callfaultsFstatat(int dir, const char* path, struct stat* st, int flags)
{
    if (callfaults::failsAt("stat", dir, path))
        return -1;
    return int(::syscall(SYS_newfstatat, dir, path, st, flags));
}
int callfaultsFstatat64(int dir, const char* path, struct stat* st, int flags)
{
    return callfaultsFstatat(dir, path, st, flags);
}
int callfaultsStat(const char* path, struct stat* st) { return callfaultsFstatat(AT_FDCWD, path, st, 0); }
int callfaultsStat64(const char* path, struct stat* st) { return callfaultsFstatat(AT_FDCWD, path, st, 0); }
int callfaultsLstat(const char* path, struct stat* st)
{
    return callfaultsFstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
int callfaultsLstat64(const char* path, struct stat* st) { return callfaultsLstat(path, st); }
int callfaultsFstat(int fd, struct stat* st)
{
    return callfaults::failsFd("stat", fd) ? -1 : int(::syscall(SYS_fstat, fd, st));
}
int callfaultsFstat64(int fd, struct stat* st) { return callfaultsFstat(fd, st); }
int callfaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st)
{
    const bool byFd = path && path[0] == '\0' && (flags & AT_EMPTY_PATH);
    if (byFd ? callfaults::failsFd("stat", dir) : callfaults::failsAt("stat", dir, path))
        return -1;
    return int(::syscall(SYS_statx, dir, path, flags, mask, st));
}
int callfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (callfaults::state().armed.load()
        && callfaults::fails("rename", callfaults::absolute(fromDir, from), callfaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
int callfaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return callfaultsRenameat2(fromDir, from, toDir, to, 0);
}
int callfaultsRename(const char* from, const char* to) { return callfaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0); }
int callfaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (callfaults::state().armed.load()
        && callfaults::fails("rename", callfaults::absolute(fromDir, from), callfaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}
int callfaultsLink(const char* from, const char* to) { return callfaultsLinkat(AT_FDCWD, from, AT_FDCWD, to, 0); }
int callfaultsUnlinkat(int dir, const char* path, int flags)
{
    return callfaults::failsAt("unlink", dir, path) ? -1 : int(::syscall(SYS_unlinkat, dir, path, flags));
}
int callfaultsUnlink(const char* path) { return callfaultsUnlinkat(AT_FDCWD, path, 0); }
int callfaultsFtruncate(int fd, off_t len)
{
    return callfaults::failsFd("truncate", fd) ? -1 : int(::syscall(SYS_ftruncate, fd, len));
}
int callfaultsFtruncate64(int fd, off_t len) { return callfaultsFtruncate(fd, len); }
int callfaultsTruncate(const char* path, off_t len)
{
    return callfaults::failsAt("truncate", AT_FDCWD, path) ? -1 : int(::syscall(SYS_truncate, path, len));
}
int callfaultsTruncate64(const char* path, off_t len) { return callfaultsTruncate(path, len); }
int callfaultsOpenat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = callfaults::openMode(flags, ap);
    va_end(ap);
    return callfaults::failsAt("open", dir, path) ? -1 : int(::syscall(SYS_openat, dir, path, flags, mode));
}
int callfaultsOpenat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = callfaults::openMode(flags, ap);
    va_end(ap);
    return callfaultsOpenat(dir, path, flags, mode);
}
int callfaultsOpenat2(int dir, const char* path, int flags) { return callfaultsOpenat(dir, path, flags); }
int callfaultsOpenat64_2(int dir, const char* path, int flags) { return callfaultsOpenat(dir, path, flags); }
int callfaultsOpen(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = callfaults::openMode(flags, ap);
    va_end(ap);
    return callfaultsOpenat(AT_FDCWD, path, flags, mode);
}
int callfaultsOpen64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = callfaults::openMode(flags, ap);
    va_end(ap);
    return callfaultsOpenat(AT_FDCWD, path, flags, mode);
}
int callfaultsOpen2(const char* path, int flags) { return callfaultsOpenat(AT_FDCWD, path, flags); }
int callfaultsOpen64_2(const char* path, int flags) { return callfaultsOpenat(AT_FDCWD, path, flags); }
int callfaultsCreat(const char* path, mode_t mode)
{
    return callfaultsOpenat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, int(mode));
}
int callfaultsCreat64(const char* path, mode_t mode) { return callfaultsCreat(path, mode); }
int callfaultsMkostemp(char* tmpl, int flags)
{
    if (callfaults::failsAt("open", AT_FDCWD, tmpl))
        return -1;
    using FN = int (*)(char*, int);
    static const FN real = callfaults::next<FN>("mkostemp");
    return real(tmpl, flags);
}
int callfaultsMkostemp64(char* tmpl, int flags) { return callfaultsMkostemp(tmpl, flags); }
int callfaultsMkstemp(char* tmpl) { return callfaultsMkostemp(tmpl, 0); }
int callfaultsMkstemp64(char* tmpl) { return callfaultsMkostemp(tmpl, 0); }
DIR* callfaultsOpendir(const char* path)
{
    if (callfaults::failsAt("list", AT_FDCWD, path))
        return nullptr;
    using FN = DIR* (*)(const char*);
    static const FN real = callfaults::next<FN>("opendir");
    DIR* d = real(path);
    callfaults::State& s = callfaults::state();
    if (d && s.armed.load()) {
        std::lock_guard<std::mutex> hold(s.logLock);
        s.listings.push_back(d);
    }
    return d;
}

namespace callfaults {

// Whether the listing's first entry is being read (counted once).
inline bool firstRead(DIR* d)
{
    State& s = state();
    if (!s.armed.load())
        return false;
    std::lock_guard<std::mutex> hold(s.logLock);
    for (auto it = s.listings.begin(); it != s.listings.end(); ++it) {
        if (*it == d) {
            s.listings.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace callfaults

struct dirent* callfaultsReaddir(DIR* d)
{
    if (callfaults::firstRead(d) && callfaults::failsFd("list", ::dirfd(d)))
        return nullptr;
    using FN = struct dirent* (*)(DIR*);
    static const FN real = callfaults::next<FN>("readdir");
    return real(d);
}
struct dirent64* callfaultsReaddir64(DIR* d)
{
    if (callfaults::firstRead(d) && callfaults::failsFd("list", ::dirfd(d)))
        return nullptr;
    using FN = struct dirent64* (*)(DIR*);
    static const FN real = callfaults::next<FN>("readdir64");
    return real(d);
}
