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
// It defines opens that tests/support/iofaults.h defines too: a test program
// includes one of the two (it may include tests/support/diskfaults.h beside
// it). Renames and flushes that fail are in tests/support/renameflushfaults.h. The definitions are weak, so several sources of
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
    char name[1024] = {};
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
    // `name` is one name or several, each on a line of its own: a file's
    // last component, or a whole path (one that begins with '/').
    const char* slash = std::strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    bool named = false;
    for (const char* n = s.name; *n && !named;) {
        const char* end = std::strchr(n, '\n');
        const size_t len = end ? size_t(end - n) : std::strlen(n);
        const char* against = n[0] == '/' ? path : last;
        named = std::strlen(against) == len && std::strncmp(against, n, len) == 0;
        n = end ? end + 1 : n + len;
    }
    if (!named)
        return false;
    const int n = ++s.counted;
    if (s.nth < 0 || (s.nth != 0 && n != s.nth))
        return false;
    ++s.failed;
    errno = s.err;
    return true;
}

// While it lives, the calls of `kinds` on files named `name` (a last
// component or a whole path, or several such lines) fail: every one,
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

