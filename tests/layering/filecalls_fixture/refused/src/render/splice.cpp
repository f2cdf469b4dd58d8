// Bytes moved from a pipe into a file's descriptor.
#include <fcntl.h>

long FromPipe(int pipe, int fd, size_t n)
{
    return ::splice(pipe, nullptr, fd, nullptr, n, 0);
}
