// A system call hidden in a macro.
#include <unistd.h>

#define CVD_EMPTY_FILE(fd) ::ftruncate(fd, 0)

int EmptyFile(int fd)
{
    return CVD_EMPTY_FILE(fd);
}
