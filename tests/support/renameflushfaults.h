// Renames and flushes whose answer is not what the disk did, for tests of
// what the program concludes from a failed call: a rename carried out and
// then reported failed (EIO), as on a share whose answer was lost
// (RenameLandsButFails: the n-th rename from a file of a given name); a
// rename onto a file of a given name that fails without being carried out
// (RenameOntoFails); and flushes (fsync, fdatasync) of a file of a given
// name that fail (FailingFlush), as on a disk that cannot take what was
// written. The program's code runs unchanged: this header defines rename,
// renameat, renameat2, fsync and fdatasync for the test program (the
// program's libraries, linked into it statically, and Qt call these), and
// passes every other call on to the system.
//
// tests/support/iofaults.h and tests/support/diskfaults.h define these calls
// too: a test program includes one of the three. The definitions are weak,
// so several sources of one program may include this header.
#pragma once

#include "support/folderflushfaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace renameflushfaults {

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

} // namespace renameflushfaults

#define RENAMEFLUSHFAULTS_CALL __attribute__((weak))

RENAMEFLUSHFAULTS_CALL int renameflushfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
RENAMEFLUSHFAULTS_CALL int renameflushfaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
RENAMEFLUSHFAULTS_CALL int renameflushfaultsRename(const char* from, const char* to) __asm__("rename");

RENAMEFLUSHFAULTS_CALL int renameflushfaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (!renameflushfaults::landedRename().carriedOut && renameflushfaults::reportFailed(from, to)) {
        errno = EIO;
        return -1;
    }
    const int r = int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
    if (r == 0 && renameflushfaults::landedRename().carriedOut && renameflushfaults::reportFailed(from, to)) {
        errno = EIO;
        return -1;
    }
    return r;
}
RENAMEFLUSHFAULTS_CALL int renameflushfaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return renameflushfaultsRenameat2(fromDir, from, toDir, to, 0);
}
RENAMEFLUSHFAULTS_CALL int renameflushfaultsRename(const char* from, const char* to)
{
    return renameflushfaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

RENAMEFLUSHFAULTS_CALL int renameflushfaultsFsync(int fd) __asm__("fsync");
RENAMEFLUSHFAULTS_CALL int renameflushfaultsFdatasync(int fd) __asm__("fdatasync");

RENAMEFLUSHFAULTS_CALL int renameflushfaultsFsync(int fd)
{
    if (renameflushfaults::flushFails(fd))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}
RENAMEFLUSHFAULTS_CALL int renameflushfaultsFdatasync(int fd)
{
    if (renameflushfaults::flushFails(fd))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}
