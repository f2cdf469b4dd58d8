#include "platform/files/looks.h"

#include "platform/disk/disk.h"

#include <QByteArray>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

DiskAnswer LookAt(const QString& path, struct stat* st, bool followLinks)
{
    return disk::Look(path, st, followLinks);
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
    const DiskAnswer renamed = disk::Rename(from, to);
    if (renamed.isYes() && !landed)
        return DiskAnswer::yes();
    const QString why = renamed.isYes() ? QStringLiteral("it is still there") : disk::CauseOf(renamed.error);
    DiskAnswer a = landed ? landed() : RenameLanded(from, to);
    if (a.isNo()) {
        a.why = why;
        a.error = renamed.error;
    }
    return a;
}

DiskAnswer SameBytes(const QString& a, const QString& b)
{
    const QString paths[2] = {a, b};
    int fds[2] = {-1, -1};
    qint64 sizes[2] = {0, 0};
    // Both files are only read: their closes tell nothing of the answer.
    const auto answer = [&](DiskAnswer r) {
        for (const int fd : fds)
            if (fd >= 0)
                disk::Drop(fd);
        return r;
    };
    for (int i = 0; i < 2; ++i) {
        // Without blocking: the name may lead to a pipe.
        const disk::Opened opened = disk::Open(paths[i], O_RDONLY | O_NONBLOCK);
        if (opened.isNo())
            return answer(DiskAnswer::no());
        if (!opened.isYes())
            return answer(DiskAnswer::cannotTell(
                QStringLiteral("%1 cannot be opened: %2").arg(paths[i], disk::CauseOf(opened.error)), opened.error));
        fds[i] = opened.fd;
        struct stat st;
        const DiskAnswer looked = disk::LookOpen(fds[i], &st, paths[i]);
        if (!looked.isYes())
            return answer(looked);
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
            const disk::Moved read = disk::ReadFull(fds[i], bufs[i].data(), Chunk, paths[i]);
            if (!read.isYes())
                return answer(read);
            got[i] = read.bytes;
        }
        if (got[0] != got[1])
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 changed while it was read").arg(got[0] < got[1] ? a : b)));
        if (std::memcmp(bufs[0].constData(), bufs[1].constData(), size_t(got[0])) != 0)
            return answer(DiskAnswer::no());
        if (got[0] < Chunk)
            return answer(DiskAnswer::yes());
    }
}
