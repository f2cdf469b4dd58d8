// A call of the C library bound to a version of it (.symver): the object
// names it "rmdir@GLIBC_2.2.5", not "rmdir".
#include <unistd.h>

__asm__(".symver rmdir, rmdir@GLIBC_2.2.5");

int RemoveFolderOfVersion(const char* name)
{
    return ::rmdir(name);
}
