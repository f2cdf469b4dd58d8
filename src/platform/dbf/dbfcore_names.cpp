// Names of tables and their memo files: a caller's name resolved in the data
// folder ignoring case, the memo file beside a table, and whether a memo file
// belongs to another table.
#include "platform/dbf/dbfcore.h"

#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool isMemoTable(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    char b = 0;
    const bool memo = preadAll(fd, &b, 1, 0) && static_cast<uchar>(b) == 0x83;
    ::close(fd);
    return memo;
}

bool memoOfAnotherTable(const QString& tablePath, const QString& memoPath)
{
    // Only the usual extension counts: files such as t.olf beside t.dbf are
    // kept with memo files of their own names.
    const QFileInfo table(tablePath);
    const QString dbf = ResolvePath(table.absolutePath() + QLatin1Char('/') + table.completeBaseName()
                                    + QStringLiteral(".dbf"));
    if (dbf.isEmpty() || !QFileInfo(dbf).isFile() || sameFile(dbf, tablePath) || sameFile(dbf, memoPath))
        return false;
    return isMemoTable(dbf);
}

} // namespace cvd::dbfcore
