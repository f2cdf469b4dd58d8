// Reads that fail, for tests of what the program concludes when a read of
// a file answers nothing (EIO), as on a disk or a share that fails the call
// while the file is there: while a FailingRead lives, every pread of a file
// of a given name (its last component) of a given length at a given offset
// fails, or only the n-th of those. The read is picked by what it is (the
// file, the bytes it asks for), never by its place among other calls. The
// program's code runs unchanged: this header defines pread (and its 64-bit
// name) for the test program, and the program's libraries, linked into it
// statically, call it in place of the C library's; every other read goes to
// the system. Any source file of a test program may include it: the calls
// are weak definitions, one of which the link keeps, and the state is
// shared. It defines pread, which tests/support/iofaults.h defines too: a
// test program includes one of them.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace readfaults {

struct State {
    std::atomic<bool> armed{false};
    char name[256] = {};
    size_t length = 0;
    off_t offset = 0;
    int nth = 0;                // 0: every such read fails
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
};

inline State& state()
{
    static State s;
    return s;
}

// Whether the read of `length` bytes at `offset` from fd fails (errno set).
inline bool fails(int fd, size_t length, off_t offset)
{
    State& s = state();
    if (!s.armed.load() || length != s.length || offset != s.offset)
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
    errno = EIO;
    return true;
}

// While it lives, reads of `length` bytes at `offset` from a file named
// `name` fail with EIO: every one, or with nth > 0 only the n-th.
class FailingRead {
public:
    FailingRead(const char* name, size_t length, off_t offset, int nth = 0)
    {
        State& s = state();
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.length = length;
        s.offset = offset;
        s.nth = nth;
        s.counted = 0;
        s.failed = 0;
        s.armed = true;
    }
    ~FailingRead() { state().armed = false; }
    FailingRead(const FailingRead&) = delete;
    FailingRead& operator=(const FailingRead&) = delete;

    int failed() const { return state().failed; }
};

} // namespace readfaults

#define READFAULTS_CALL __attribute__((weak))
READFAULTS_CALL ssize_t readfaultsPread(int fd, void* buf, size_t length, off_t offset) __asm__("pread");
READFAULTS_CALL ssize_t readfaultsPread64(int fd, void* buf, size_t length, off_t offset) __asm__("pread64");

READFAULTS_CALL ssize_t readfaultsPread(int fd, void* buf, size_t length, off_t offset)
{
    if (readfaults::fails(fd, length, offset))
        return -1;
    return ::syscall(SYS_pread64, fd, buf, length, offset);
}

READFAULTS_CALL ssize_t readfaultsPread64(int fd, void* buf, size_t length, off_t offset)
{
    return readfaultsPread(fd, buf, length, offset);
}
