// Lock calls that fail, for tests of what the program concludes when a lock
// call answers with an error (EIO, ENOLCK: a share's lock manager that
// fails) rather than "held by another" (EAGAIN): while a FailingLock lives,
// every open-file-description lock (F_OFD_SETLK, F_OFD_SETLKW) of a file of
// a given name (its last component) that begins at a given byte fails, or
// only the n-th of those. The call is picked by what it is (the file, the
// byte locked), never by its place among other calls. The program's code
// runs unchanged: this header defines fcntl for the test program, and the
// program's libraries, linked into it statically, call it in place of the C
// library's; every other call is passed on to the system. Any source file of
// a test program may include it: the call is a weak definition, one of
// which the link keeps, and the state is shared. It defines fcntl, which
// tests/support/iofaults.h defines too: a test program includes one of them.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace lockfaults {

struct State {
    std::atomic<bool> armed{false};
    char name[256] = {};
    off_t start = 0;
    int nth = 0;                // 0: every such call fails
    int err = EIO;
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
};

inline State& state()
{
    static State s;
    return s;
}

// Whether the lock call on fd for the region at `start` fails (errno set).
// Letting a lock go (F_UNLCK) never fails.
inline bool fails(int fd, const struct flock* fl)
{
    State& s = state();
    if (!s.armed.load() || !fl || fl->l_type == F_UNLCK || fl->l_start != s.start)
        return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, s.name) != 0)
        return false;
    const int k = ++s.counted;
    if (s.nth != 0 && k != s.nth)
        return false;
    ++s.failed;
    errno = s.err;
    return true;
}

// While it lives, the lock calls on a file named `name` for a region that
// begins at `start` fail with `err`: every one, or with nth > 0 only the n-th.
class FailingLock {
public:
    FailingLock(const char* name, off_t start, int nth = 0, int err = EIO)
    {
        State& s = state();
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.start = start;
        s.nth = nth;
        s.err = err;
        s.counted = 0;
        s.failed = 0;
        s.armed = true;
    }
    ~FailingLock() { state().armed = false; }
    FailingLock(const FailingLock&) = delete;
    FailingLock& operator=(const FailingLock&) = delete;

    int failed() const { return state().failed; }
};

} // namespace lockfaults

#define LOCKFAULTS_CALL __attribute__((weak))
LOCKFAULTS_CALL int lockfaultsFcntl(int fd, int cmd, ...) __asm__("fcntl");
LOCKFAULTS_CALL int lockfaultsFcntl64(int fd, int cmd, ...) __asm__("fcntl64");

LOCKFAULTS_CALL int lockfaultsFcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    const uintptr_t arg = va_arg(ap, uintptr_t);
    va_end(ap);
    if ((cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW)
        && lockfaults::fails(fd, reinterpret_cast<const struct flock*>(arg)))
        return -1;
    return int(::syscall(SYS_fcntl, fd, cmd, arg));
}

LOCKFAULTS_CALL int lockfaultsFcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    const uintptr_t arg = va_arg(ap, uintptr_t);
    va_end(ap);
    return lockfaultsFcntl(fd, cmd, arg);
}
