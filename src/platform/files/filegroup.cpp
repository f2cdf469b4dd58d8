// FILEGROUP: several files replaced as one unit (staged copies, then renames
// that are undone when one of them fails).
#include "platform/files/files.h"
#include "platform/files/files_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using cvd::files::setError;

namespace {

// rename(2) within one folder; the reason in *error on failure.
bool renameFile(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    setError(error, QStringLiteral("Cannot rename %1 to %2: %3")
                        .arg(from, QFileInfo(to).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FILEGROUP::~FILEGROUP()
{
    DISCARD();
}

FILEGROUP::Entry* FILEGROUP::find(const QString& to)
{
    const QString path = ResolvePath(to);
    for (Entry& e : entries_)
        if (e.to == path)
            return &e;
    return nullptr;
}

FILEGROUP::Entry& FILEGROUP::entry(const QString& to)
{
    if (Entry* e = find(to))
        return *e;
    Entry e;
    e.to = ResolvePath(to);
    e.temp = e.to + QStringLiteral(".cvdnew");
    e.aside = e.to + QStringLiteral(".cvdold");
    entries_ << e;
    return entries_.last();
}

bool FILEGROUP::STAGECOPY(const QString& from, const QString& to, QString* error)
{
    if (ResolvePath(to).isEmpty() || IsForeignPath(to)) {
        setError(error, QStringLiteral("Invalid file name: %1").arg(to));
        return false;
    }
    if (QFileInfo(ResolvePath(to)).isDir()) {
        setError(error, QStringLiteral("A folder is in the way of %1").arg(ResolvePath(to)));
        return false;
    }
    Entry& e = entry(to);
    return FileCopyAtomic(from, e.temp, error);
}

bool FILEGROUP::STAGEBYTES(const QString& to, const QByteArray& bytes, QString* error)
{
    if (ResolvePath(to).isEmpty() || IsForeignPath(to) || QFileInfo(ResolvePath(to)).isDir()) {
        setError(error, QStringLiteral("Invalid file name: %1").arg(to));
        return false;
    }
    return FileWriteAtomic(entry(to).temp, bytes, error);
}

QString FILEGROUP::STAGED(const QString& to) const
{
    const QString path = ResolvePath(to);
    for (const Entry& e : entries_)
        if (e.to == path)
            return QFileInfo(e.temp).isFile() ? e.temp : QString();
    return QString();
}

void FILEGROUP::KEEP(const QString& to, const QString& kept)
{
    Entry& e = entry(to);
    e.kept = ResolvePath(kept);
}

void FILEGROUP::DISCARD()
{
    for (const Entry& e : entries_)
        ::unlink(QFile::encodeName(e.temp).constData());
    entries_.clear();
}

bool FILEGROUP::COMMIT(QString* error)
{
    for (const Entry& e : entries_) {
        if (!QFileInfo(e.temp).isFile()) {
            setError(error, QStringLiteral("Nothing was staged for %1").arg(e.to));
            DISCARD();
            return false;
        }
    }
    int done = 0;
    QString why;
    for (; done < entries_.size(); ++done) {
        Entry& e = entries_[done];
        const QString aside = e.kept.isEmpty() ? e.aside : e.kept;
        e.hadOld = QFileInfo::exists(e.to);
        if (e.hadOld && !renameFile(e.to, aside, &why))
            break;
        if (!renameFile(e.temp, e.to, &why)) {
            if (e.hadOld)
                renameFile(aside, e.to, nullptr);
            break;
        }
    }
    if (done < entries_.size()) {
        // Back as it was, the last moved first.
        for (int i = done - 1; i >= 0; --i) {
            const Entry& e = entries_[i];
            const QString aside = e.kept.isEmpty() ? e.aside : e.kept;
            if (e.hadOld)
                renameFile(aside, e.to, nullptr);
            else
                ::unlink(QFile::encodeName(e.to).constData());
        }
        setError(error, why);
        DISCARD();
        return false;
    }
    QSet<QString> folders;
    for (const Entry& e : entries_) {
        if (e.hadOld && e.kept.isEmpty())
            ::unlink(QFile::encodeName(e.aside).constData());
        folders.insert(QFileInfo(e.to).absolutePath());
    }
    for (const QString& folder : folders)
        syncFolder(folder);
    entries_.clear();
    return true;
}
