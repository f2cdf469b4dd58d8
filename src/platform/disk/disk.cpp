// The system's file calls, each answered in three (disk.h).
#include "platform/disk/disk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

// True for the errors by which a file system declines to flush a folder at all; SyncFolder counts
// such a flush as done rather than failed.
bool FolderFlushUnsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

namespace disk {

namespace {

// An empty name, as when the caller has no path for a descriptor, reads "the open file" in
// messages.
QString label(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("the open file") : name;
}

// A failed call: cannot tell, why made of the text given and the cause;
// errno left as the call left it.
template <typename R = DiskAnswer>
R failed(int error, const QString& why)
{
    R r;
    r.value = DiskAnswer::CannotTell;
    r.why = why;
    r.error = error;
    // Set here, after the caller built why, since the strerror and QString calls may change errno
    // in between.
    errno = error;
    return r;
}

// "<name> <what>: <cause>".
template <typename R = DiskAnswer>
R failedOn(int error, const QString& name, const char* what)
{
    return failed<R>(error, QStringLiteral("%1 %2: %3").arg(label(name), QLatin1String(what), CauseOf(error)));
}

// No, from a call that failed with that error.
template <typename R = DiskAnswer>
R none(int error)
{
    // Unlike failed, why stays empty: the call answered the question.
    R r;
    r.value = DiskAnswer::No;
    r.error = error;
    errno = error;
    return r;
}

// A missing entry or a path part that is not a folder: the path leads to nothing, which callers
// get as No rather than CannotTell.
bool leadsNowhere(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

Opened opened(int fd)
{
    Opened r;
    r.value = DiskAnswer::Yes;
    r.fd = fd;
    return r;
}

// Retries while a signal interrupts open, and always adds O_CLOEXEC so the descriptor is not left
// open in programs this process runs. A path leading nowhere is No; other errors are CannotTell
// naming the path.
Opened openWith(const QString& path, int flags, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(p.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return opened(fd);
    const int e = errno;
    if (leadsNowhere(e))
        return none<Opened>(e);
    return failedOn<Opened>(e, path, "cannot be opened");
}

} // namespace

QString CauseOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Opened Open(const QString& path, int flags, mode_t mode)
{
    return openWith(path, flags, mode);
}

Opened OpenFolder(const QString& path)
{
    return openWith(path, O_RDONLY | O_DIRECTORY, 0);
}

// mkostemp overwrites the trailing XXXXXX of the caller's buffer in place, so on success
// pathTemplate holds the new file's path. A failure names the folder: "/tmp/aXXXXXX" is cut at its
// last '/' to "/tmp"; with no '/' the max keeps -1 from truncate and the folder is empty.
Opened MakeTemporary(QByteArray* pathTemplate)
{
    const int fd = ::mkostemp(pathTemplate->data(), O_CLOEXEC);
    if (fd >= 0)
        return opened(fd);
    const int e = errno;
    QString folder = QFile::decodeName(*pathTemplate);
    folder.truncate(std::max<qsizetype>(0, folder.lastIndexOf(QLatin1Char('/'))));
    return failed<Opened>(e, QStringLiteral("Cannot create a temporary file in %1: %2").arg(folder, CauseOf(e)));
}

// followLinks picks stat, which looks through a symbolic link, or lstat, which looks at the link
// itself.
DiskAnswer Look(const QString& path, struct stat* st, bool followLinks)
{
    const QByteArray p = QFile::encodeName(path);
    if ((followLinks ? ::stat(p.constData(), st) : ::lstat(p.constData(), st)) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    if (leadsNowhere(e))
        return none(e);
    return failedOn(e, path, "cannot be looked at");
}

// Refused permission and a read-only file system are No like a missing path, since access was
// asked and answered; only other errors are CannotTell.
DiskAnswer Access(const QString& path, int mode)
{
    if (::access(QFile::encodeName(path).constData(), mode) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    if (leadsNowhere(e) || e == EACCES || e == EROFS || e == EPERM)
        return none(e);
    return failedOn(e, path, "cannot be looked at");
}

DiskAnswer Rename(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failed(e, QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, CauseOf(e)));
}

// A file already gone is No rather than a failure, so a caller clearing leftovers can tell the two
// apart.
DiskAnswer Remove(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    if (e == ENOENT)
        return none(e);
    return failed(e, QStringLiteral("Cannot remove %1: %2").arg(path, CauseOf(e)));
}

// An existing folder fails with EEXIST as CannotTell; a caller that accepts it must check error.
DiskAnswer MakeFolder(const QString& path, mode_t mode)
{
    if (::mkdir(QFile::encodeName(path).constData(), mode) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failed(e, QStringLiteral("Cannot make the folder %1: %2").arg(path, CauseOf(e)));
}

DiskAnswer FileSystemOf(const QString& path, struct statfs* fs)
{
    if (::statfs(QFile::encodeName(path).constData(), fs) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failedOn(e, path, "cannot be looked at");
}

// names is emptied first; "." and ".." are skipped and the rest kept in readdir's order.
DiskAnswer ListNames(const QString& dir, QStringList* names)
{
    names->clear();
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (leadsNowhere(e))
            return none(e);
        return failedOn(e, dir, "cannot be listed");
    }
    // On success the DIR takes over fd and closedir closes it; on failure fd is closed here by
    // hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return failedOn(e, dir, "cannot be listed");
    }
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno before each call
        // tells them apart, 0 meaning the end.
        errno = 0;
        const dirent* entry = ::readdir(d);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names->append(QFile::decodeName(entry->d_name));
    }
    const int e = errno;
    ::closedir(d);
    if (e != 0)
        return failedOn(e, dir, "cannot be listed");
    return DiskAnswer::yes();
}

DiskAnswer SyncFolder(const QString& dir)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        return failed(e, QStringLiteral("Cannot open the folder %1: %2").arg(dir, CauseOf(e)));
    }
    const bool flushed = ::fsync(fd) == 0;
    // fsync's errno is kept before close and put back after it, so close cannot change the cause
    // the caller sees.
    const int e = errno;
    ::close(fd);
    if (flushed || FolderFlushUnsupported(e)) {
        errno = e;
        return DiskAnswer::yes();
    }
    return failed(e, QStringLiteral("Cannot flush the folder %1: %2").arg(dir, CauseOf(e)));
}

// One read: bytes may be fewer than n, and 0 at the end of the file; only EINTR is retried.
Moved Read(int fd, char* data, qint64 n, const QString& name)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, size_t(n));
        if (got >= 0) {
            Moved r;
            r.value = DiskAnswer::Yes;
            r.bytes = got;
            return r;
        }
        if (errno != EINTR)
            return failedOn<Moved>(errno, name, "cannot be read");
    }
}

namespace {

// Reads n bytes with `call` (data, count, bytes read so far), again and
// again: Yes with the bytes read, fewer only at the end of the file.
template <class CALL>
Moved readWhole(char* data, qint64 n, const QString& name, const CALL& call)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = call(data + done, size_t(n - done), done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failedOn<Moved>(errno, name, "cannot be read");
        }
        // Zero is the end of the file: the loop stops short and still answers Yes. Reading n = 100
        // with 60 bytes left gives 60, then 0, so Yes with 60.
        if (got == 0)
            break;
        done += got;
    }
    Moved r;
    r.value = DiskAnswer::Yes;
    r.bytes = done;
    return r;
}

// Writes n bytes with `call` (data, count, bytes written so far), again and
// again: Yes once every one is taken; a call that moves nothing is EIO.
template <class CALL>
DiskAnswer writeWhole(const char* data, qint64 n, const QString& name, const CALL& call)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t moved = call(data + done, size_t(n - done), done);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            return failedOn(errno, name, "cannot be written");
        }
        // A call that takes nothing would loop for ever, so it fails as EIO. On any failure the
        // bytes already written stay written and their count is not reported.
        if (moved == 0)
            return failedOn(EIO, name, "cannot be written");
        done += moved;
    }
    return DiskAnswer::yes();
}

} // namespace

Moved ReadFull(int fd, char* data, qint64 n, const QString& name)
{
    return readWhole(data, n, name, [fd](char* at, size_t count, qint64) { return ::read(fd, at, count); });
}

// pread at offset + done never moves the descriptor's file position, and each pass resumes where
// the last stopped.
Moved ReadAt(int fd, char* data, qint64 n, off_t offset, const QString& name)
{
    return readWhole(data, n, name,
                     [fd, offset](char* at, size_t count, qint64 done) { return ::pread(fd, at, count, offset + done); });
}

// Yes only when all n bytes were there; a read cut short by the end of the file is No, and
// failures pass through.
DiskAnswer ReadExactly(int fd, char* data, qint64 n, off_t offset, const QString& name)
{
    const Moved read = ReadAt(fd, data, n, offset, name);
    if (!read.isYes())
        return read;
    return DiskAnswer::of(read.bytes == n);
}

DiskAnswer Write(int fd, const char* data, qint64 n, const QString& name)
{
    return writeWhole(data, n, name, [fd](const char* at, size_t count, qint64) { return ::write(fd, at, count); });
}

DiskAnswer WriteAt(int fd, const char* data, qint64 n, off_t offset, const QString& name)
{
    return writeWhole(data, n, name, [fd, offset](const char* at, size_t count, qint64 done) {
        return ::pwrite(fd, at, count, offset + done);
    });
}

DiskAnswer Sync(int fd, const QString& name)
{
    if (::fsync(fd) == 0)
        return DiskAnswer::yes();
    return failedOn(errno, name, "cannot be flushed to the disk");
}

// fdatasync may skip metadata not needed to read the data back, such as times, which fsync in Sync
// also flushes.
DiskAnswer SyncData(int fd, const QString& name)
{
    if (::fdatasync(fd) == 0)
        return DiskAnswer::yes();
    return failedOn(errno, name, "cannot be flushed to the disk");
}

DiskAnswer Truncate(int fd, qint64 size, const QString& name)
{
    if (::ftruncate(fd, off_t(size)) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failed(e, QStringLiteral("%1 cannot be cut to %2 bytes: %3").arg(label(name)).arg(size).arg(CauseOf(e)));
}

DiskAnswer LookOpen(int fd, struct stat* st, const QString& name)
{
    if (::fstat(fd, st) == 0)
        return DiskAnswer::yes();
    return failedOn(errno, name, "cannot be looked at");
}

Sized SizeOf(int fd, const QString& name)
{
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        Sized r;
        r.value = DiskAnswer::Yes;
        r.size = st.st_size;
        return r;
    }
    const int e = errno;
    return failed<Sized>(e, QStringLiteral("%1: its size cannot be read: %2").arg(label(name), CauseOf(e)));
}

DiskAnswer FileSystemOfOpen(int fd, struct statfs* fs, const QString& name)
{
    if (::fstatfs(fd, fs) == 0)
        return DiskAnswer::yes();
    return failedOn(errno, name, "cannot be looked at");
}

DiskAnswer SetMode(int fd, mode_t mode, const QString& name)
{
    if (::fchmod(fd, mode) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failed(e, QStringLiteral("Cannot set the permissions of %1: %2").arg(label(name), CauseOf(e)));
}

DiskAnswer SetTimes(int fd, const struct timespec times[2], const QString& name)
{
    if (::futimens(fd, times) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    return failed(e, QStringLiteral("Cannot set the times of %1: %2").arg(label(name), CauseOf(e)));
}

Opened Duplicate(int fd, const QString& name)
{
    // F_DUPFD_CLOEXEC with 0 takes the lowest free descriptor and marks it close-on-exec; both
    // descriptors share one open file description, and with it the OFD locks below.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
        return opened(copy);
    return failedOn<Opened>(errno, name, "cannot be held");
}

DiskAnswer Close(int fd, const QString& name)
{
    if (::close(fd) == 0)
        return DiskAnswer::yes();
    // close can report a delayed write error, hence "cannot be written".
    return failedOn(errno, name, "cannot be written");
}

// Closes and ignores the result, keeping errno so an error the caller is about to report is not
// overwritten.
void Drop(int fd)
{
    const int e = errno;
    ::close(fd);
    errno = e;
}

namespace {

struct flock lockOf(short type, off_t start, off_t len)
{
    // Zeroed first so l_pid is 0, which the F_OFD_ commands require; l_len 0 covers from start to
    // the end of the file and beyond.
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

} // namespace

// Never waits: a lock held elsewhere answers No at once with EAGAIN or EACCES. OFD locks belong to
// the open file description, so two separate opens in one process conflict, and the lock lasts
// until unlocked or its last duplicate closes.
DiskAnswer Lock(int fd, bool write, off_t start, off_t len, const QString& name)
{
    struct flock fl = lockOf(write ? F_WRLCK : F_RDLCK, start, len);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return DiskAnswer::yes();
    const int e = errno;
    if (e == EAGAIN || e == EACCES)
        return none(e);
    return failedOn(e, name, "cannot be locked");
}

DiskAnswer Unlock(int fd, off_t start, off_t len, const QString& name)
{
    struct flock fl = lockOf(F_UNLCK, start, len);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return DiskAnswer::yes();
    return failedOn(errno, name, "cannot be unlocked");
}

// F_OFD_GETLK writes F_UNLCK back when the asked lock could be placed, or else the type of a lock
// in its way; kind receives it, and Yes means a lock is in the way.
DiskAnswer LockHeld(int fd, bool write, off_t start, off_t len, const QString& name, short* kind)
{
    struct flock fl = lockOf(write ? F_WRLCK : F_RDLCK, start, len);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        const int e = errno;
        return failed(e, QStringLiteral("%1: its locks cannot be asked: %2").arg(label(name), CauseOf(e)));
    }
    if (kind)
        *kind = fl.l_type;
    return DiskAnswer::of(fl.l_type != F_UNLCK);
}

Mapped MapShared(int fd, qint64 size, const QString& name)
{
    // A read-only shared mapping of size bytes from the file's start, to be undone by Unmap with
    // the same size; a size of 0 makes mmap fail with EINVAL, answered CannotTell.
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return failedOn<Mapped>(errno, name, "cannot be mapped");
    Mapped r;
    r.value = DiskAnswer::Yes;
    r.at = static_cast<const char*>(p);
    return r;
}

void Unmap(const char* at, qint64 size)
{
    ::munmap(const_cast<char*>(at), size_t(size));
}

} // namespace disk
