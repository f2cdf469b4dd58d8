// A write through a shared mapping of a descriptor (one the disk layer
// handed out, say), with no write call of its own.
#include <cstring>
#include <sys/mman.h>

bool WriteThroughMapping(int fd, const char* data, size_t n)
{
    void* at = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED)
        return false;
    std::memcpy(at, data, n);
    return true;
}
