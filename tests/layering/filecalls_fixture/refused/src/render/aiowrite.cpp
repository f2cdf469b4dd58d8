// An asynchronous write on a descriptor.
#include <aio.h>
#include <cstring>

int WriteLater(aiocb* request, int fd, const char* data, size_t n)
{
    std::memset(request, 0, sizeof *request);
    request->aio_fildes = fd;
    request->aio_buf = const_cast<char*>(data);
    request->aio_nbytes = n;
    return ::aio_write(request);
}
