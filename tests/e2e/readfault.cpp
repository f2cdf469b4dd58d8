// A share that drops, for the end-to-end scripts: loaded into the program
// with LD_PRELOAD (never linked into it), it makes every read of a file
// whose last name component is among CVD_READFAULT_FILES (names separated
// by ':') fail with EIO while the file named by CVD_READFAULT_WHILE exists,
// so a script switches the drop on and off by making and removing that
// file. Reads of other files, and every read while the file is absent, go
// to the C library's own calls. The file of a descriptor is the one
// /proc/self/fd names.
#undef _FORTIFY_SOURCE

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The C library's own call of that name, looked up once.
template <class FN>
FN realCall(std::atomic<FN>& slot, const char* name)
{
    FN fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<FN>(dlsym(RTLD_NEXT, name));
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

// The name after the last '/' of a path, up to any " (deleted)".
bool lastComponentIs(const char* path, const char* name, size_t nameLen)
{
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    const size_t len = std::strlen(base);
    if (len < nameLen || std::strncmp(base, name, nameLen) != 0)
        return false;
    return len == nameLen || std::strcmp(base + nameLen, " (deleted)") == 0;
}

// The read of `fd` fails now: the switch file exists and the descriptor's
// file has one of the names.
bool dropped(int fd)
{
    const char* names = std::getenv("CVD_READFAULT_FILES");
    const char* sw = std::getenv("CVD_READFAULT_WHILE");
    if (!names || !*names || !sw || !*sw || fd < 0)
        return false;
    const int saved = errno;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    bool hit = false;
    if (n > 0) {
        path[n] = '\0';
        for (const char* at = names; *at && !hit;) {
            const char* end = std::strchr(at, ':');
            const size_t len = end ? size_t(end - at) : std::strlen(at);
            hit = len > 0 && lastComponentIs(path, at, len);
            at += len + (end ? 1 : 0);
        }
    }
    hit = hit && access(sw, F_OK) == 0;
    errno = saved;
    return hit;
}

ssize_t failRead()
{
    errno = EIO;
    return -1;
}

} // namespace

#define CVD_REAL(name, type) \
    static std::atomic<type> real_##name{nullptr}; \
    const type next = realCall(real_##name, #name)

extern "C" {

using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadvFn = ssize_t (*)(int, const struct iovec*, int);
using PreadvFn = ssize_t (*)(int, const struct iovec*, int, off_t);
using Preadv2Fn = ssize_t (*)(int, const struct iovec*, int, off_t, int);
using ReadChkFn = ssize_t (*)(int, void*, size_t, size_t);
using PreadChkFn = ssize_t (*)(int, void*, size_t, off_t, size_t);

__attribute__((visibility("default"))) ssize_t read(int fd, void* buf, size_t count)
{
    CVD_REAL(read, ReadFn);
    return dropped(fd) ? failRead() : next(fd, buf, count);
}

__attribute__((visibility("default"))) ssize_t pread(int fd, void* buf, size_t count, off_t offset)
{
    CVD_REAL(pread, PreadFn);
    return dropped(fd) ? failRead() : next(fd, buf, count, offset);
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void* buf, size_t count, off_t offset)
{
    CVD_REAL(pread64, PreadFn);
    return dropped(fd) ? failRead() : next(fd, buf, count, offset);
}

__attribute__((visibility("default"))) ssize_t readv(int fd, const struct iovec* iov, int n)
{
    CVD_REAL(readv, ReadvFn);
    return dropped(fd) ? failRead() : next(fd, iov, n);
}

__attribute__((visibility("default"))) ssize_t preadv(int fd, const struct iovec* iov, int n, off_t offset)
{
    CVD_REAL(preadv, PreadvFn);
    return dropped(fd) ? failRead() : next(fd, iov, n, offset);
}

__attribute__((visibility("default"))) ssize_t preadv64(int fd, const struct iovec* iov, int n, off_t offset)
{
    CVD_REAL(preadv64, PreadvFn);
    return dropped(fd) ? failRead() : next(fd, iov, n, offset);
}

__attribute__((visibility("default"))) ssize_t preadv2(int fd, const struct iovec* iov, int n, off_t offset, int flags)
{
    CVD_REAL(preadv2, Preadv2Fn);
    return dropped(fd) ? failRead() : next(fd, iov, n, offset, flags);
}

__attribute__((visibility("default"))) ssize_t preadv64v2(int fd, const struct iovec* iov, int n, off_t offset,
                                                          int flags)
{
    CVD_REAL(preadv64v2, Preadv2Fn);
    return dropped(fd) ? failRead() : next(fd, iov, n, offset, flags);
}

// The checked forms a fortified build calls.
__attribute__((visibility("default"))) ssize_t __read_chk(int fd, void* buf, size_t count, size_t size)
{
    CVD_REAL(__read_chk, ReadChkFn);
    return dropped(fd) ? failRead() : next(fd, buf, count, size);
}

__attribute__((visibility("default"))) ssize_t __pread_chk(int fd, void* buf, size_t count, off_t offset, size_t size)
{
    CVD_REAL(__pread_chk, PreadChkFn);
    return dropped(fd) ? failRead() : next(fd, buf, count, offset, size);
}

__attribute__((visibility("default"))) ssize_t __pread64_chk(int fd, void* buf, size_t count, off_t offset,
                                                             size_t size)
{
    CVD_REAL(__pread64_chk, PreadChkFn);
    return dropped(fd) ? failRead() : next(fd, buf, count, offset, size);
}

} // extern "C"
