// The system's call brought into a namespace by a using-declaration.
#include <unistd.h>

namespace cvd {
using ::fdatasync;

int SyncData(int fd)
{
    return fdatasync(fd);
}
}  // namespace cvd
