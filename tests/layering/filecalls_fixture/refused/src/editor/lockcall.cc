// A system call in a source of another suffix.
#include <unistd.h>

int HoldFile(int fd)
{
    return ::lockf(fd, F_LOCK, 0);
}
