// Looks at files that fail, for tests of what the program concludes when a
// stat, lstat or fstat answers nothing (EIO), as on a disk or a share that
// fails the call: the n-th look at a file of a given name (its last
// component) fails, once or from then on; and a probe that runs before every
// look at a name, to see what the program holds at that moment. The program's
// code runs unchanged: this header defines stat, lstat and fstat (and their
// 64-bit names) for the test program, and the program's libraries, linked
// into it statically, call these in place of the C library's; every other
// look goes to the system. Any source file of a test program may include it:
// the calls are weak definitions, one of which the link keeps, and the state
// is shared. (Qt's own looks, through statx, are not caught.)
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <utility>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace statfaults {

enum KIND { STAT = 1, LSTAT = 2, FSTAT = 4, ANY = 7 };
enum class MODE { ONCE, FORGOOD };

struct State {
    std::atomic<bool> armed{false};
    char name[256] = {};
    int kinds = ANY;
    int nth = 1;
    MODE mode = MODE::ONCE;
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
    std::atomic<bool> probing{false};
    char probeName[256] = {};
    std::function<void()> probe;
};

inline State& state()
{
    static State s;
    return s;
}

inline const char* lastComponentOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The path of the open file fd ("" when it cannot be told).
inline bool pathOfFd(int fd, char* out, size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, out, size - 1);
    if (n <= 0)
        return false;
    out[n] = '\0';
    return true;
}

// Counts a look of `kind` at path; true (errno EIO) when it is to fail. The
// probe of the name runs first.
inline bool fails(int kind, const char* path)
{
    State& s = state();
    if (!path)
        return false;
    if (s.probing.load() && std::strcmp(lastComponentOf(path), s.probeName) == 0 && s.probe)
        s.probe();
    if (!s.armed.load() || !(s.kinds & kind) || std::strcmp(lastComponentOf(path), s.name) != 0)
        return false;
    const int n = ++s.counted;
    if (n < s.nth || (s.mode == MODE::ONCE && n != s.nth))
        return false;
    ++s.failed;
    errno = EIO;
    return true;
}

// While it lives, looks of the given kinds at a file named `name` fail with
// EIO: the nth only (ONCE), or the nth and every later one (FORGOOD).
class FailingLook {
public:
    FailingLook(const char* name, int kinds, int nth = 1, MODE mode = MODE::ONCE)
    {
        State& s = state();
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.kinds = kinds;
        s.nth = nth;
        s.mode = mode;
        s.counted = 0;
        s.failed = 0;
        s.armed = true;
    }
    ~FailingLook() { state().armed = false; }
    FailingLook(const FailingLook&) = delete;
    FailingLook& operator=(const FailingLook&) = delete;

    int failed() const { return state().failed; }
};

// While it lives, `probe` runs before every stat or lstat of a file named
// `name` (and every fstat of one open under that name).
class LookProbe {
public:
    LookProbe(const char* name, std::function<void()> probe)
    {
        State& s = state();
        std::snprintf(s.probeName, sizeof s.probeName, "%s", name);
        s.probe = std::move(probe);
        s.probing = true;
    }
    ~LookProbe()
    {
        state().probing = false;
        state().probe = nullptr;
    }
    LookProbe(const LookProbe&) = delete;
    LookProbe& operator=(const LookProbe&) = delete;
};

} // namespace statfaults

#define STATFAULTS_CALL __attribute__((weak))
STATFAULTS_CALL int statfaultsStat(const char* path, struct stat* st) __asm__("stat");
STATFAULTS_CALL int statfaultsStat64(const char* path, struct stat* st) __asm__("stat64");
STATFAULTS_CALL int statfaultsLstat(const char* path, struct stat* st) __asm__("lstat");
STATFAULTS_CALL int statfaultsLstat64(const char* path, struct stat* st) __asm__("lstat64");
STATFAULTS_CALL int statfaultsFstat(int fd, struct stat* st) __asm__("fstat");
STATFAULTS_CALL int statfaultsFstat64(int fd, struct stat* st) __asm__("fstat64");

STATFAULTS_CALL int statfaultsStat(const char* path, struct stat* st)
{
    if (statfaults::fails(statfaults::STAT, path))
        return -1;
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, st, 0));
}

STATFAULTS_CALL int statfaultsStat64(const char* path, struct stat* st)
{
    return statfaultsStat(path, st);
}

STATFAULTS_CALL int statfaultsLstat(const char* path, struct stat* st)
{
    if (statfaults::fails(statfaults::LSTAT, path))
        return -1;
    return int(::syscall(SYS_newfstatat, AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW));
}

STATFAULTS_CALL int statfaultsLstat64(const char* path, struct stat* st)
{
    return statfaultsLstat(path, st);
}

STATFAULTS_CALL int statfaultsFstat(int fd, struct stat* st)
{
    const statfaults::State& s = statfaults::state();
    char path[4096];
    if ((s.armed.load() || s.probing.load()) && statfaults::pathOfFd(fd, path, sizeof path)
        && statfaults::fails(statfaults::FSTAT, path))
        return -1;
    return int(::syscall(SYS_fstat, fd, st));
}

STATFAULTS_CALL int statfaultsFstat64(int fd, struct stat* st)
{
    return statfaultsFstat(fd, st);
}
