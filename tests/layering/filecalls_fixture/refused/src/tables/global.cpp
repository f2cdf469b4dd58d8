// A system call qualified from the global namespace.
#include <unistd.h>

int FlushGlobal(int fd)
{
    return ::fsync(fd);
}
