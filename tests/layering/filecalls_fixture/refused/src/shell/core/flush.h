// A flush past the disk layer, unqualified.
#pragma once

#include <unistd.h>

inline bool flushed(int fd)
{
    return fsync(fd) == 0;
}
