// Look-ups and opens that fail, for tests of what the program concludes when
// the disk cannot tell: while a FailingLookup lives, the calls of the chosen
// kinds on a file of a given name (its last component) are counted, and the
// n-th of them (or every one) fails with EIO, as on a disk or a share that
// fails the call while the file is there. The kinds: look-ups (stat, lstat,
// fstatat, statx and their 64-bit names) and opens (open, openat and their
// 64-bit and checked names). The program's code runs unchanged: this header
// defines these calls for the test program, and the program's libraries,
// linked into it statically, call them in place of the C library's (Qt's
// QFileInfo and QFile end in the same calls); every other call is passed on
// to the system untouched.
//
// A rename may also be carried out and then reported failed (EIO), as on a
// share whose answer was lost (RenameLandsButFails: the n-th rename from a
// file of a given name), or fail without being carried out (RenameOntoFails:
// the n-th rename onto a file of a given name).
//
// Flushes may fail too (FailingFlush: fsync and fdatasync of a file of a
// given name, every one or the n-th), as on a disk that cannot take what was
// written.
//
// It defines opens, renames and flushes that tests/support/iofaults.h and
// tests/support/diskfaults.h define too: a test program includes one of them. The definitions are weak, so several sources of
// one program may include this header.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace lookupfaults {

enum Kinds : unsigned { LOOK = 1, OPEN = 2, BOTH = 3 };

struct State {
    std::atomic<bool> armed{false};
    char name[256] = {};
    unsigned kinds = 0;
    int nth = 0;                // 0: every counted call fails; < 0: count only
    int err = EIO;
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
};

inline State& state()
{
    static State s;
    return s;
}

// Whether a call of `kind` on `path` fails (errno set).
inline bool fails(unsigned kind, const char* path)
{
    State& s = state();
    if (!s.armed.load() || !path || !(s.kinds & kind))
        return false;
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, s.name) != 0)
        return false;
    const int n = ++s.counted;
    if (s.nth < 0 || (s.nth != 0 && n != s.nth))
        return false;
    ++s.failed;
    errno = s.err;
    return true;
}

// While it lives, the calls of `kinds` on files named `name` fail: every one,
// or with nth > 0 only the n-th (a passing fault); with nth < 0 they are only
// counted (how many a clean run makes).
class FailingLookup {
public:
    FailingLookup(const char* name, unsigned kinds, int nth = 0, int err = EIO)
    {
        State& s = state();
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.kinds = kinds;
        s.nth = nth;
        s.err = err;
        s.counted = 0;
        s.failed = 0;
        s.armed = true;
    }
    ~FailingLookup() { state().armed = false; }
    FailingLookup(const FailingLookup&) = delete;
    FailingLookup& operator=(const FailingLookup&) = delete;

    int counted() const { return state().counted; }
    int failed() const { return state().failed; }
};

struct LandedRename {
    std::atomic<bool> armed{false};
    char from[256] = {};
    bool onto = false;          // the name is the rename's target, not its source
    bool carriedOut = true;     // false: the rename fails without being carried out
    int nth = 0;
    std::atomic<int> counted{0};
    std::atomic<int> reported{0};
};

inline LandedRename& landedRename()
{
    static LandedRename r;
    return r;
}

// Whether a rename from `from` to `to` is to be reported failed.
inline bool reportFailed(const char* from, const char* to)
{
    LandedRename& r = landedRename();
    const char* name = r.onto ? to : from;
    if (!r.armed.load() || !name)
        return false;
    const char* slash = std::strrchr(name, '/');
    if (std::strcmp(slash ? slash + 1 : name, r.from) != 0)
        return false;
    const int n = ++r.counted;
    if (r.nth != 0 && n != r.nth)
        return false;
    ++r.reported;
    return true;
}

// While it lives, the renames from a file named `from` (every one, or with
// nth > 0 only the n-th) are carried out and then reported failed (EIO).
class RenameLandsButFails {
public:
    explicit RenameLandsButFails(const char* from, int nth = 0)
    {
        LandedRename& r = landedRename();
        std::snprintf(r.from, sizeof r.from, "%s", from);
        r.nth = nth;
        r.counted = 0;
        r.reported = 0;
        r.armed = true;
    }
    ~RenameLandsButFails() { landedRename().armed = false; }
    RenameLandsButFails(const RenameLandsButFails&) = delete;
    RenameLandsButFails& operator=(const RenameLandsButFails&) = delete;

    int reported() const { return landedRename().reported; }
};

// While it lives, the renames onto a file named `to` (every one, or with
// nth > 0 only the n-th) fail with EIO and are not carried out.
class RenameOntoFails {
public:
    explicit RenameOntoFails(const char* to, int nth = 0)
    {
        LandedRename& r = landedRename();
        std::snprintf(r.from, sizeof r.from, "%s", to);
        r.onto = true;
        r.carriedOut = false;
        r.nth = nth;
        r.counted = 0;
        r.reported = 0;
        r.armed = true;
    }
    ~RenameOntoFails()
    {
        LandedRename& r = landedRename();
        r.armed = false;
        r.onto = false;
        r.carriedOut = true;
    }
    RenameOntoFails(const RenameOntoFails&) = delete;
    RenameOntoFails& operator=(const RenameOntoFails&) = delete;

    int failed() const { return landedRename().reported; }
};

struct Flush {
    std::atomic<bool> armed{false};
    char name[256] = {};
    int nth = 0;
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
};

inline Flush& flushFault()
{
    static Flush f;
    return f;
}

// Whether a flush of the open file fd fails (errno EIO).
inline bool flushFails(int fd)
{
    Flush& f = flushFault();
    if (!f.armed.load())
        return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = ::readlink(link, path, sizeof path - 1);
    if (len <= 0)
        return false;
    path[len] = '\0';
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, f.name) != 0)
        return false;
    const int n = ++f.counted;
    if (f.nth != 0 && n != f.nth)
        return false;
    ++f.failed;
    errno = EIO;
    return true;
}

// While it lives, the flushes of a file named `name` fail: every one, or
// with nth > 0 only the n-th.
class FailingFlush {
public:
    explicit FailingFlush(const char* name, int nth = 0)
    {
        Flush& f = flushFault();
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.nth = nth;
        f.counted = 0;
        f.failed = 0;
        f.armed = true;
    }
    ~FailingFlush() { flushFault().armed = false; }
    FailingFlush(const FailingFlush&) = delete;
    FailingFlush& operator=(const FailingFlush&) = delete;

    int failed() const { return flushFault().failed; }
};

} // namespace lookupfaults

// The calls, under the C library's names (struct statx comes with
// <sys/stat.h> under _GNU_SOURCE).
#define LOOKUPFAULTS_CALL __attribute__((weak))
LOOKUPFAULTS_CALL int lookupfaultsStat(const char* path, struct stat* st) __asm__("stat");
LOOKUPFAULTS_CALL int lookupfaultsStat64(const char* path, struct stat* st) __asm__("stat64");
LOOKUPFAULTS_CALL int lookupfaultsLstat(const char* path, struct stat* st) __asm__("lstat");
LOOKUPFAULTS_CALL int lookupfaultsLstat64(const char* path, struct stat* st) __asm__("lstat64");
LOOKUPFAULTS_CALL int lookupfaultsFstatat(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat");
LOOKUPFAULTS_CALL int lookupfaultsFstatat64(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat64");
LOOKUPFAULTS_CALL int lookupfaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st) __asm__("statx");
LOOKUPFAULTS_CALL int lookupfaultsOpen(const char* path, int flags, ...) __asm__("open");
LOOKUPFAULTS_CALL int lookupfaultsOpen64(const char* path, int flags, ...) __asm__("open64");
LOOKUPFAULTS_CALL int lookupfaultsOpen2(const char* path, int flags) __asm__("__open_2");
LOOKUPFAULTS_CALL int lookupfaultsOpen64_2(const char* path, int flags) __asm__("__open64_2");
LOOKUPFAULTS_CALL int lookupfaultsOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
LOOKUPFAULTS_CALL int lookupfaultsOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");
LOOKUPFAULTS_CALL int lookupfaultsOpenat2(int dir, const char* path, int flags) __asm__("__openat_2");
LOOKUPFAULTS_CALL int lookupfaultsOpenat64_2(int dir, const char* path, int flags) __asm__("__openat64_2");

LOOKUPFAULTS_CALL int lookupfaultsFstatat(int dir, const char* path, struct stat* st, int flags)
{
    if (lookupfaults::fails(lookupfaults::LOOK, path))
        return -1;
    return int(::syscall(SYS_newfstatat, dir, path, st, flags));
}
LOOKUPFAULTS_CALL int lookupfaultsFstatat64(int dir, const char* path, struct stat* st, int flags)
{
    return lookupfaultsFstatat(dir, path, st, flags);
}
LOOKUPFAULTS_CALL int lookupfaultsStat(const char* path, struct stat* st)
{
    return lookupfaultsFstatat(AT_FDCWD, path, st, 0);
}
LOOKUPFAULTS_CALL int lookupfaultsStat64(const char* path, struct stat* st)
{
    return lookupfaultsFstatat(AT_FDCWD, path, st, 0);
}
LOOKUPFAULTS_CALL int lookupfaultsLstat(const char* path, struct stat* st)
{
    return lookupfaultsFstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
LOOKUPFAULTS_CALL int lookupfaultsLstat64(const char* path, struct stat* st)
{
    return lookupfaultsFstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
LOOKUPFAULTS_CALL int lookupfaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st)
{
    // An empty path with AT_EMPTY_PATH looks at an open file (fstat): not a look-up by name.
    if (path && path[0] != '\0' && lookupfaults::fails(lookupfaults::LOOK, path))
        return -1;
    return int(::syscall(SYS_statx, dir, path, flags, mask, st));
}

LOOKUPFAULTS_CALL int lookupfaultsOpenat2(int dir, const char* path, int flags)
{
    if (lookupfaults::fails(lookupfaults::OPEN, path))
        return -1;
    return int(::syscall(SYS_openat, dir, path, flags, 0));
}
LOOKUPFAULTS_CALL int lookupfaultsOpenat(int dir, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    if (lookupfaults::fails(lookupfaults::OPEN, path))
        return -1;
    return int(::syscall(SYS_openat, dir, path, flags, mode));
}
LOOKUPFAULTS_CALL int lookupfaultsOpenat64(int dir, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    return lookupfaultsOpenat(dir, path, flags, mode);
}
LOOKUPFAULTS_CALL int lookupfaultsOpenat64_2(int dir, const char* path, int flags)
{
    return lookupfaultsOpenat2(dir, path, flags);
}
LOOKUPFAULTS_CALL int lookupfaultsOpen(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    return lookupfaultsOpenat(AT_FDCWD, path, flags, mode);
}
LOOKUPFAULTS_CALL int lookupfaultsOpen64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    return lookupfaultsOpenat(AT_FDCWD, path, flags, mode);
}
LOOKUPFAULTS_CALL int lookupfaultsOpen2(const char* path, int flags)
{
    return lookupfaultsOpenat2(AT_FDCWD, path, flags);
}
LOOKUPFAULTS_CALL int lookupfaultsOpen64_2(const char* path, int flags)
{
    return lookupfaultsOpenat2(AT_FDCWD, path, flags);
}

LOOKUPFAULTS_CALL int lookupfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
LOOKUPFAULTS_CALL int lookupfaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
LOOKUPFAULTS_CALL int lookupfaultsRename(const char* from, const char* to) __asm__("rename");

LOOKUPFAULTS_CALL int lookupfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (!lookupfaults::landedRename().carriedOut && lookupfaults::reportFailed(from, to)) {
        errno = EIO;
        return -1;
    }
    const int r = int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
    if (r == 0 && lookupfaults::landedRename().carriedOut && lookupfaults::reportFailed(from, to)) {
        errno = EIO;
        return -1;
    }
    return r;
}
LOOKUPFAULTS_CALL int lookupfaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return lookupfaultsRenameat2(fromDir, from, toDir, to, 0);
}
LOOKUPFAULTS_CALL int lookupfaultsRename(const char* from, const char* to)
{
    return lookupfaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

LOOKUPFAULTS_CALL int lookupfaultsFsync(int fd) __asm__("fsync");
LOOKUPFAULTS_CALL int lookupfaultsFdatasync(int fd) __asm__("fdatasync");

LOOKUPFAULTS_CALL int lookupfaultsFsync(int fd)
{
    if (lookupfaults::flushFails(fd))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}
LOOKUPFAULTS_CALL int lookupfaultsFdatasync(int fd)
{
    if (lookupfaults::flushFails(fd))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}
