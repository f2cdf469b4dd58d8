// A file call found by its name at run time.
#include <dlfcn.h>

using SyncFunction = int (*)(int);

int SyncFoundByName(int fd)
{
    auto sync = reinterpret_cast<SyncFunction>(::dlsym(RTLD_DEFAULT, "fsync"));
    return sync ? sync(fd) : -1;
}
