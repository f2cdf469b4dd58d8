#include "platform/files/looks.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString causeOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads up to `size` bytes (fewer only at the end of the file); -1 on a
// failure.
qint64 readUpTo(int fd, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

DiskAnswer LookAt(const QString& path, struct stat* st, bool followLinks)
{
    const QByteArray p = QFile::encodeName(path);
    if ((followLinks ? ::stat(p.constData(), st) : ::lstat(p.constData(), st)) == 0)
        return DiskAnswer::yes();
    if (errno == ENOENT || errno == ENOTDIR)
        return DiskAnswer::no();
    return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be looked at: %2").arg(path, causeOf(errno)));
}

DiskAnswer NameThere(const QString& path)
{
    struct stat st;
    return LookAt(path, &st);
}

DiskAnswer RenameLanded(const QString& from, const QString& to)
{
    const DiskAnswer atFrom = NameThere(from);
    const DiskAnswer atTo = NameThere(to);
    if (atTo.isYes() && atFrom.isNo())
        return DiskAnswer::yes();
    if (atFrom.isYes() && atTo.isNo())
        return DiskAnswer::no();
    if (atFrom.unknown())
        return atFrom;
    if (atTo.unknown())
        return atTo;
    return DiskAnswer::cannotTell(atFrom.isYes() ? QStringLiteral("both %1 and %2 are there").arg(from, to)
                                                 : QStringLiteral("neither %1 nor %2 is there").arg(from, to));
}

DiskAnswer RenameProven(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed)
{
    const bool renamed = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (renamed && !landed)
        return DiskAnswer::yes();
    const QString why = renamed ? QStringLiteral("it is still there") : causeOf(errno);
    DiskAnswer a = landed ? landed() : RenameLanded(from, to);
    if (a.isNo())
        a.why = why;
    return a;
}

DiskAnswer SameBytes(const QString& a, const QString& b)
{
    const QString paths[2] = {a, b};
    int fds[2] = {-1, -1};
    qint64 sizes[2] = {0, 0};
    const auto answer = [&](DiskAnswer r) {
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
        return r;
    };
    for (int i = 0; i < 2; ++i) {
        // Without blocking: the name may lead to a pipe.
        fds[i] = ::open(QFile::encodeName(paths[i]).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fds[i] < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return answer(DiskAnswer::no());
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 cannot be opened: %2").arg(paths[i], causeOf(errno))));
        }
        struct stat st;
        if (::fstat(fds[i], &st) != 0)
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 cannot be looked at: %2").arg(paths[i], causeOf(errno))));
        if (!S_ISREG(st.st_mode))
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 is not a plain file").arg(paths[i])));
        sizes[i] = st.st_size;
    }
    if (sizes[0] != sizes[1])
        return answer(DiskAnswer::no());
    constexpr qint64 Chunk = 1 << 16;
    QByteArray bufs[2] = {QByteArray(Chunk, Qt::Uninitialized), QByteArray(Chunk, Qt::Uninitialized)};
    for (;;) {
        qint64 got[2];
        for (int i = 0; i < 2; ++i) {
            got[i] = readUpTo(fds[i], bufs[i].data(), Chunk);
            if (got[i] < 0)
                return answer(DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(paths[i], causeOf(errno))));
        }
        if (got[0] != got[1])
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 changed while it was read").arg(got[0] < got[1] ? a : b)));
        if (std::memcmp(bufs[0].constData(), bufs[1].constData(), size_t(got[0])) != 0)
            return answer(DiskAnswer::no());
        if (got[0] < Chunk)
            return answer(DiskAnswer::yes());
    }
}
