/*
 * Turns a loaded data set into files on disk. makeDataFolder loads the sources and adds the help
 * pages, writes everything into a temporary folder beside the target, and renames that folder into
 * place. writeDataSet makes the folders, then writes each table through DBSERVER and each plain
 * file byte for byte, stopping at the first failure. Each table is created, filled, committed,
 * reopened and compared field by field, and only then gets its header date set. Every failure goes
 * through fail, which fills *error when one is given and returns false.
 */
#include "writer.h"

#include "qhpages.h"

#include "platform/dbf/dbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace mkdata {

namespace {

// Returns false so a caller can fail and return in one statement. When error is null, the message
// is dropped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Writing and checking happen in two separate scopes, so the first DBSERVER is destroyed before
// the second one opens the same file.
bool writeTable(const TableData& t, const QString& folder, const QDate& date, QString* error)
{
    const QString path = folder + QLatin1Char('/') + t.file;
    QString why;
    if (!DBSERVER::CREATE(path, t.structure, &why))
        return fail(error, QStringLiteral("%1: cannot create the table: %2").arg(t.file, why));
    {
        // A non-empty STATUS() means the open failed.
        DBSERVER db(path, false /*exclusive*/);
        if (!db.STATUS().isEmpty())
            return fail(error, QStringLiteral("%1: cannot open the new table: %2").arg(t.file, db.STATUS()));
        for (qsizetype r = 0; r < t.records.size(); ++r) {
            if (!db.APPEND())
                return fail(error, QStringLiteral("%1: cannot append record %2: %3").arg(t.file).arg(r + 1).arg(db.LASTERROR()));
            const QList<QVariant>& rec = t.records[r];
            // FIELDPUT counts fields from 1, so list index f goes to field f+1. Values beyond the
            // structure's field count are ignored, and a record shorter than the structure leaves
            // its last fields unwritten.
            for (qsizetype f = 0; f < rec.size() && f < t.structure.size(); ++f) {
                const QVariant& v = rec[f];
                // Blank stays blank: an empty text or memo is not written at all.
                if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                if (!db.FIELDPUT(int(f) + 1, v))
                    return fail(error, QStringLiteral("%1: record %2: cannot write %3: %4")
                                           .arg(t.file).arg(r + 1).arg(t.structure[f].NAME, db.LASTERROR()));
            }
        }
        // The appended records are committed before the table is closed and reopened for checking.
        if (!db.COMMIT())
            return fail(error, QStringLiteral("%1: cannot commit: %2").arg(t.file, db.LASTERROR()));
        db.CLOSE();
    }
    {
        // Read back what was written.
        DBSERVER db(path, true, true);
        if (!db.STATUS().isEmpty())
            return fail(error, QStringLiteral("%1: cannot re-open the table: %2").arg(t.file, db.STATUS()));
        // Any difference between the field list the reopened table reports and the one it was
        // created from is refused.
        if (db.DBSTRUCT() != t.structure)
            return fail(error, QStringLiteral("%1: the table's structure differs from the one made").arg(t.file));
        if (db.RECCOUNT() != t.records.size())
            return fail(error, QStringLiteral("%1: %2 records written, %3 read back")
                                   .arg(t.file).arg(t.records.size()).arg(db.RECCOUNT()));
        // r walks t.records in table order. Once incremented, it is also the 1-based number of the
        // record in hand, which is why the messages below use r and not r+1.
        int r = 0;
        for (db.GOTOP(); !db.ISEOF(); db.SKIP()) {
            const QList<QVariant>& rec = t.records[r++];
            for (qsizetype f = 0; f < rec.size(); ++f) {
                const QVariant& want = rec[f];
                // An invalid value was never written, so it is not checked. An empty string was
                // also skipped on writing but is still compared; for a C field this passes, since
                // both sides trim to empty.
                if (!want.isValid())
                    continue;
                const FieldRead read = db.FIELDGET(int(f) + 1);
                if (!read.isRead())
                    return fail(error, QStringLiteral("%1: record %2: %3 cannot be read back: %4")
                                           .arg(t.file).arg(r).arg(t.structure[f].NAME, read.cause()));
                const QVariant got = *read.read();
                const QChar type = t.structure[f].TYPE;
                bool same = true;
                // Character fields may come back padded to their length, so both sides are
                // trimmed: "AB" in a C 25 field matches "AB" followed by spaces. Memo text is
                // compared exactly, numbers as doubles, logicals as bools and dates as QDate. Any
                // other type counts as the same.
                if (type == QLatin1Char('C'))
                    same = got.toString().trimmed() == want.toString().trimmed();
                else if (type == QLatin1Char('M'))
                    same = got.toString() == want.toString();
                else if (type == QLatin1Char('N'))
                    same = got.toDouble() == want.toDouble();
                else if (type == QLatin1Char('L'))
                    same = got.toBool() == want.toBool();
                else if (type == QLatin1Char('D'))
                    same = got.toDate() == want.toDate();
                if (!same)
                    return fail(error, QStringLiteral("%1: record %2: %3 reads back as \"%4\", not \"%5\"")
                                           .arg(t.file).arg(r).arg(t.structure[f].NAME, got.toString(), want.toString()));
            }
        }
        // Catches a table that reaches its end before all the counted records were visited.
        if (r != t.records.size())
            return fail(error, QStringLiteral("%1: only %2 records could be read back").arg(t.file).arg(r));
        db.CLOSE();
    }
    // The header date is set only after both handles are closed and the contents have been
    // checked.
    return patchHeaderDate(path, date, error);
}

bool writeFile(const FileData& f, const QString& folder, QString* error)
{
    // f.path may contain subfolders; mkpath makes any that are missing beneath folder.
    const QString path = folder + QLatin1Char('/') + f.path;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("%1: cannot make its folder").arg(f.path));
    QFile out(path);
    // A failed open, a short write or a failed flush all count as failure. Truncate replaces any
    // file already there.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(f.bytes) != f.bytes.size() || !out.flush())
        return fail(error, QStringLiteral("%1: cannot write: %2").arg(f.path, out.errorString()));
    out.close();
    return true;
}

} // namespace

bool patchHeaderDate(const QString& dbfPath, const QDate& date, QString* error)
{
    // The year is stored in one byte as years since 1900, so only 1900 to 2155 fit. For example,
    // 2024-03-15 becomes the bytes 124, 3, 15.
    if (!date.isValid() || date.year() < 1900 || date.year() > 2155)
        return fail(error, QStringLiteral("%1: no valid delivery date").arg(dbfPath));
    QFile f(dbfPath);
    if (!f.open(QIODevice::ReadWrite))
        return fail(error, QStringLiteral("%1: cannot open to set its date: %2").arg(dbfPath, f.errorString()));
    if (f.size() < 32)
        return fail(error, QStringLiteral("%1: too short for a dBASE table").arg(dbfPath));
    const char ymd[3] = {char(date.year() - 1900), char(date.month()), char(date.day())};
    // The date goes at offsets 1 to 3, after the first header byte.
    if (!f.seek(1) || f.write(ymd, 3) != 3 || !f.flush())
        return fail(error, QStringLiteral("%1: cannot set its date: %2").arg(dbfPath, f.errorString()));
    return true;
}

bool writeDataSet(const DataSet& data, const QString& folder, QString* error)
{
    // Folders are made first so that files written later can land in them. mkpath accepts folders
    // that already exist.
    for (const QString& sub : data.folders)
        if (!QDir(folder).mkpath(sub))
            return fail(error, QStringLiteral("%1: cannot make the folder").arg(sub));
    for (const TableData& t : data.tables)
        if (!writeTable(t, folder, data.date, error))
            return false;
    for (const FileData& f : data.files)
        if (!writeFile(f, folder, error))
            return false;
    return true;
}

bool makeDataFolder(const QString& sourceFolder, const QString& target, QString* error)
{
    const QFileInfo info(target);
    const QString targetPath = info.absoluteFilePath();
    // A symlink is refused even when it points to a folder. isSymLink also catches a dangling
    // link, which exists() reports as missing.
    if (info.exists() || info.isSymLink()) {
        if (!info.isDir() || info.isSymLink())
            return fail(error, QStringLiteral("%1 exists and is not a folder; nothing written").arg(target));
        if (!QDir(targetPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return fail(error, QStringLiteral("%1 exists and is not empty; nothing written").arg(target));
    }

    // All sources are loaded and the help pages added before anything is written, so a bad source
    // leaves the target untouched.
    auto data = loadDataSet(sourceFolder, error);
    if (!data || !addQuickHelpPages(sourceFolder, *data, error) || !addHelpPages(sourceFolder, *data, error))
        return false;

    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("%1: cannot make the folder").arg(parent));
    // The work folder shares the target's parent, so the final step is a rename within one folder.
    // QTemporaryDir removes it on any early return.
    QTemporaryDir work(parent + QStringLiteral("/.cvd_mkdata-XXXXXX"));
    if (!work.isValid())
        return fail(error, QStringLiteral("%1: cannot make a work folder: %2").arg(parent, work.errorString()));
    if (!writeDataSet(*data, work.path(), error))
        return false;

    // QTemporaryDir makes its folder for the owner only, so the finished folder is opened to
    // rwxr-xr-x.
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // An existing target at this point was checked to be an empty folder. rmdir clears it for the
    // rename, and it is made again if the rename fails.
    const bool hadEmptyTarget = QFileInfo::exists(targetPath);
    if (hadEmptyTarget && !QDir(parent).rmdir(info.fileName()))
        return fail(error, QStringLiteral("%1: cannot replace the empty folder").arg(target));
    if (!QDir().rename(work.path(), targetPath)) {
        if (hadEmptyTarget)
            QDir().mkdir(targetPath);   // give back the empty folder that was there
        return fail(error, QStringLiteral("%1: cannot move the new data folder into place").arg(target));
    }
    // The work folder has become the target, so auto-removal must be turned off or the destructor
    // would delete the new data folder.
    work.setAutoRemove(false);
    return true;
}

} // namespace mkdata
