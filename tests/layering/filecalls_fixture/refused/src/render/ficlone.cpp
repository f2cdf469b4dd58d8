// A file's contents cloned into another descriptor by a control call.
#include <linux/fs.h>
#include <sys/ioctl.h>

int CloneInto(int fd, int from)
{
    return ::ioctl(fd, FICLONE, from);
}
