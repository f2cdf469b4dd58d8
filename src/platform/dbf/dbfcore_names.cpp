// Names of tables and their memo files: a caller's name resolved in the data
// folder ignoring case, the memo file beside a table, and whether a memo file
// belongs to another table.
#include "platform/dbf/dbfcore.h"

#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvd::dbfcore {

QString resolveTableName(const QString& name, const QString& defaultExt)
{
    QString n = name.trimmed();
    if (n.isEmpty())
        return QString();
    if (!BareFileName(n).contains(QLatin1Char('.')))
        n += defaultExt;
    const QString p = ResolvePath(n);
    if (p.isEmpty())
        return QString();
    return QFileInfo(p).absoluteFilePath();
}

QString tableNameUnresolved(const QString& name, const QString& defaultExt)
{
    QString n = name.trimmed();
    if (n.isEmpty())
        return QString();
    if (!BareFileName(n).contains(QLatin1Char('.')))
        n += defaultExt;
    // The file layer's own look resolves the name again and says whether a
    // look or a listing on the way failed.
    const DiskAnswer there = FileThere(n);
    return there.unknown() ? there.why : QString();
}

QString memoPathFor(const QString& tablePath)
{
    const QFileInfo fi(tablePath);
    const QString suffix = fi.suffix();
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    QString base = fi.fileName();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    const QString candidate = fi.absolutePath() + QLatin1Char('/') + base + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
    const QString resolved = ResolvePath(candidate);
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
        return DiskAnswer::of(QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath());
    return DiskAnswer::of(sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

DiskAnswer memoTableAnswer(const QString& path)
{
    // Opened without waiting: a name that is not a plain file (a FIFO) must
    // not hold the caller up.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return DiskAnswer::no();
        return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be opened: %2").arg(path, errnoText()));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const DiskAnswer a = DiskAnswer::cannotTell(QStringLiteral("%1 cannot be looked at: %2").arg(path, errnoText()));
        ::close(fd);
        return a;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return DiskAnswer::no();
    }
    unsigned char b = 0;
    ssize_t n;
    do {
        n = ::pread(fd, &b, 1, 0);
    } while (n < 0 && errno == EINTR);
    const DiskAnswer a = n < 0 ? DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(path, errnoText()))
                               : DiskAnswer::of(n == 1 && b == 0x83);
    ::close(fd);
    return a;
}

DiskAnswer memoOfAnotherTableAnswer(const QString& tablePath, const QString& memoPath)
{
    // Only the usual extension counts: files such as t.olf beside t.dbf are
    // kept with memo files of their own names.
    const QFileInfo table(tablePath);
    const QString dbf = ResolvePath(table.absolutePath() + QLatin1Char('/') + table.completeBaseName()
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
