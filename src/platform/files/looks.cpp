#include "platform/files/looks.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString causeOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
