// Names of tables and their memo files: a caller's name resolved in the data
// folder ignoring case, the memo file beside a table, and whether a memo file
// belongs to another table.
#include "platform/dbf/dbfcore.h"

#include "platform/files/files.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::dbfcore {

QString resolveTableName(const QString& name, const QString& defaultExt, QString* unresolved)
{
    QString why;
    if (unresolved)
        unresolved->clear();
    QString n = name.trimmed();
    if (n.isEmpty())
        return QString();
    if (!BareFileName(n).contains(QLatin1Char('.')))
        n += defaultExt;
    const QString p = ResolvePath(n, &why);
    if (p.isEmpty())
        return QString();
    if (unresolved)
        *unresolved = why;
    return disk::AbsoluteOf(p);
}

QString memoPathFor(const QString& tablePath, QString* unresolved)
{
    const QString suffix = disk::SuffixOf(tablePath);
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    QString base = disk::NameOf(tablePath);
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    const QString candidate = disk::FolderOf(tablePath) + QLatin1Char('/') + base + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
    QString why;
    const QString resolved = ResolvePath(candidate, &why);
    if (unresolved)
        *unresolved = why;
    return resolved.isEmpty() ? candidate : resolved;
}

DiskAnswer sameFileAnswer(const QString& a, const QString& b)
{
    struct stat sa, sb;
    const DiskAnswer ta = lookAt(a, &sa, true);
    if (ta.unknown())
        return ta;
    const DiskAnswer tb = lookAt(b, &sb, true);
    if (tb.unknown())
        return tb;
    // A name that leads to nothing is one file with another only when it is
    // the same name.
    if (ta.isNo() || tb.isNo())
        return DiskAnswer::of(disk::AbsoluteOf(a) == disk::AbsoluteOf(b));
    return DiskAnswer::of(sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

DiskAnswer memoTableAnswer(const QString& path)
{
    // Opened without waiting: a name that is not a plain file (a FIFO) must
    // not hold the caller up.
    const disk::Opened opened = disk::Open(path, O_RDONLY | O_NONBLOCK);
    if (!opened.isYes())
        return opened;
    const int fd = opened.fd;
    // Only read: the close tells nothing.
    struct stat st;
    if (const DiskAnswer looked = disk::LookOpen(fd, &st, path); !looked.isYes()) {
        disk::Drop(fd);
        return looked;
    }
    if (!S_ISREG(st.st_mode)) {
        disk::Drop(fd);
        return DiskAnswer::no();
    }
    char b = 0;
    const disk::Moved n = disk::ReadAt(fd, &b, 1, 0, path);
    const DiskAnswer a = !n.isYes() ? DiskAnswer(n) : DiskAnswer::of(n.bytes == 1 && uchar(b) == 0x83);
    disk::Drop(fd);
    return a;
}

DiskAnswer memoOfAnotherTableAnswer(const QString& tablePath, const QString& memoPath)
{
    // Only the usual extension counts: files such as t.olf beside t.dbf are
    // kept with memo files of their own names.
    const QString dbf = ResolvePath(disk::FolderOf(tablePath) + QLatin1Char('/') + disk::BaseNameOf(tablePath)
                                    + QStringLiteral(".dbf"));
    if (dbf.isEmpty())
        return DiskAnswer::no();
    struct stat st;
    if (const DiskAnswer there = lookAt(dbf, &st, true); !there.isYes())
        return there;
    if (!S_ISREG(st.st_mode))
        return DiskAnswer::no();
    for (const QString& other : {tablePath, memoPath}) {
        const DiskAnswer same = sameFileAnswer(dbf, other);
        if (!same.isNo())
            return same.unknown() ? same : DiskAnswer::no();
    }
    return memoTableAnswer(dbf);
}

} // namespace cvd::dbfcore
