// A file call through the raw system call.
#include <sys/syscall.h>
#include <unistd.h>

long SyncRaw(int fd)
{
    return syscall(SYS_fsync, fd);
}
