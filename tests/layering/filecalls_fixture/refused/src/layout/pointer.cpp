// A system call taken by its address.
#include <unistd.h>

using Remover = int (*)(const char*);

Remover TheRemover()
{
    return &::unlink;
}
