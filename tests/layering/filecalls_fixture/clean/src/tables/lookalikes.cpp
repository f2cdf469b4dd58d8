// What only looks like a file call: members and functions of our own named
// as the system's calls, QDir's and QFile's calls on names alone, a file
// call's name in a string, pictures kept in memory and read from a device,
// calls of the C library whose names hold a file call's (memory streams,
// a mapping's neighbours, the descriptor actions of a started process,
// glibc's own names of no file call), a reference bound to a version of no
// file call, calls named "system" that are no shell, and namespaces of our
// own named filesystem.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QProcess>
#include <cstdio>
#include <malloc.h>
#include <spawn.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

// Bound to a version of the C library, as a call of the system may be.
__asm__(".symver getpid, getpid@GLIBC_2.2.5");

// Functions of our own with C linkage, defined elsewhere, named as calls
// of the system begin.
extern "C" int open_journal(int id);
extern "C" int fsync_policy(void);

namespace cvd {
struct Journal {
    int read(int n);
    int write(int n);
    void close();
};
int fsync(int fd);   // defined elsewhere, in our namespace

int UseJournal(Journal& j)
{
    const int n = j.read(1) + j.write(2) + fsync(3);
    j.close();
    return n;
}

QString Shown(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).filePath(QStringLiteral("x.dbf"))));
}

bool Absolute(const QString& name)
{
    return QDir::isAbsolutePath(name) && !QDir::isRelativePath(name);
}

QByteArray Encoded(const QString& name)
{
    return QFile::encodeName(name);
}

QString Decoded(const QByteArray& name)
{
    return QFile::decodeName(name);
}

const char* Word()
{
    return "::fopen(name)";
}

QImage Blank()
{
    return QImage(4, 4, QImage::Format_RGB32);
}

bool IntoBuffer(const QImage& image, QBuffer* buffer)
{
    return image.save(buffer, "PNG");
}

QImage FromDevice(QIODevice* device)
{
    QImageReader reader(device);
    return reader.read();
}

long Self()
{
    return getpid();
}

// Members of our own named as the system's calls that cannot be told by
// their symbol, or that write through a descriptor.
struct Channel {
    long syscall(long number);
    int ioctl(unsigned long request);
    long splice(int to);
    int mmap(int pages);
    int system(const char* command);
    void* dlsym(const char* name);
};

long UseChannel(Channel& c)
{
    return c.syscall(74) + c.ioctl(0x40049409) + c.splice(1) + c.mmap(2) + c.system("rm x")
           + (c.dlsym("fsync") ? 1 : 0);
}

namespace filesystem {
bool remove(const QString& name);
}
namespace experimental::filesystem {
bool exists(const QString& name);
}

bool OwnFilesystem(const QString& name)
{
    return filesystem::remove(name) || experimental::filesystem::exists(name);
}

int Journals()
{
    return open_journal(1) + fsync_policy();
}

// Streams in memory.
int InMemory(char* buffer, size_t n)
{
    FILE* f = ::fmemopen(buffer, n, "w");
    char* grown = nullptr;
    size_t size = 0;
    FILE* g = ::open_memstream(&grown, &size);
    const int written = std::fputs("x", f) + std::fputs("y", g);
    return written + (__fwriting(f) ? 1 : 0) + (__freadable(g) ? 1 : 0);
}

// Memory, not a file's: an anonymous mapping's neighbours.
int Memory(void* at, size_t n)
{
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::madvise(at, n, MADV_DONTNEED);
    return ::munmap(at, n);
}

// A started process's descriptors arranged from those already open.
int Arranged(int from)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int rc = posix_spawn_file_actions_adddup2(&actions, from, 0);
    rc += posix_spawn_file_actions_addclose(&actions, from);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// "system" that is no shell.
QString Systems()
{
    return QLocale::system().name() + QProcess::systemEnvironment().value(0)
           + QString::fromStdString(std::system_category().message(0));
}
}  // namespace cvd
