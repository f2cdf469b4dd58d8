// The disk layer calls the system itself.
#include <fcntl.h>

int OpenForReading(const char* name)
{
    return ::open(name, O_RDONLY);
}
