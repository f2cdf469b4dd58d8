// A file call through the raw system call, by a bare number (74 is fsync
// on x86-64): nothing names the call but the number, so every syscall is
// refused, whatever its number and however it is spelled (SYS_fsync,
// __NR_fsync, a variable).
#include <unistd.h>

long SyncRaw(int fd)
{
    return syscall(74, fd);
}
