// What only looks like a file call: members and functions of our own named
// as the system's calls, QDir's and QFile's calls on names alone, a file
// call's name in a string, pictures kept in memory and read from a device,
// a system call by a number of no file call.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <sys/syscall.h>
#include <unistd.h>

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
    return syscall(SYS_getpid);
}
}  // namespace cvd
