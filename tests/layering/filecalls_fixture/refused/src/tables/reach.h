// A table read past the disk layer.
#pragma once

inline int readHead(int fd, char* head)
{
    return int(::pread(fd, head, 32, 0));
}
