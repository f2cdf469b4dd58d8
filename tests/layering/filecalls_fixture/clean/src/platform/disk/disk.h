// The disk layer itself calls the system.
#pragma once

#include <fcntl.h>
#include <unistd.h>

inline int openRead(const char* path)
{
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

inline bool flushed(int fd)
{
    return fsync(fd) == 0;
}
