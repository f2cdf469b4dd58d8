// An allowed source whose allowance names one call (mmap): its other file
// call (msync) is refused.
#include <sys/mman.h>

void* AnonymousPixels(size_t n)
{
    return ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

int FlushPixels(void* at, size_t n)
{
    return ::msync(at, n, MS_SYNC);
}
