// The C library's calls under glibc's own names for them.
extern "C" {
int __open(const char* name, int flags, ...);
long __write(int fd, const void* data, unsigned long n);
int __close(int fd);
}

long WriteUnderGlibcNames(const char* name)
{
    const int fd = __open(name, 1);
    const long n = __write(fd, "x", 1);
    __close(fd);
    return n;
}
