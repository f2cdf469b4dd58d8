// A bare system call, declared through a header of the project.
#include "library/header.h"

bool IsThere(const char* name)
{
    struct stat st;
    return stat(name, &st) == 0;
}
