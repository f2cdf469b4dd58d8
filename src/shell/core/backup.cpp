#include "shell/core/backup.h"

#include "platform/dbf/testhook_p.h"
#include "platform/files/files.h"
#include "platform/files/looks.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <algorithm>
#include <tuple>

namespace {

QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString folderOrData(const QString& folder)
{
    return folder.trimmed().isEmpty() ? DataFolder() : withSeparator(folder.trimmed());
}

// The folder as it exists (letter case found as the file layer finds names),
// without its final separator, in *path, and a look at it (links followed)
// in *st: No when nothing of that name is there (*path is then the name to
// make), CannotTell when a look failed. The name as given is looked at
// first, so that a look that fails is told, never taken for a name in other
// letter case.
DiskAnswer lookAtFolder(const QString& folder, QString* path, struct stat* st)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    path->clear();
    if (f.isEmpty() || IsForeignPath(f))
        return DiskAnswer::no();
    if (f.startsWith(QLatin1Char('/'))) {
        const DiskAnswer asGiven = LookAt(f, st, true);
        if (!asGiven.isNo()) {
            *path = f;
            return asGiven;
        }
    }
    *path = ResolvePath(f);
    return path->isEmpty() ? DiskAnswer::no() : LookAt(*path, st, true);
}

bool isRequired(const QString& name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("LAYOUT.DBF") || upper == QLatin1String("LAYOUT.DBT")
           || upper == QLatin1String("FORMATS.DBF");
}

// The path a file of that name takes in a folder: the existing file of any
// letter case, else the name as given.
QString target(const QString& folder, const QString& name) { return ResolvePath(withSeparator(folder) + name); }

const QByteArray kListHeader = QByteArrayLiteral("Calloverdyne backup files");

// The SHA-256 checksum of a file in hex and its size; empty when it cannot be read.
QByteArray fileDigest(const QString& path, qint64* size)
{
    disk::Stream f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly).isYes())
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(f.device()) || f.failed())
        return QByteArray();
    *size = f.size();
    return hash.result().toHex();
}

struct Listed {
    qint64 size = 0;
    QByteArray digest;
    QString name;
};

// The backup list of a folder, by lower-case name. False when the folder
// has a list that cannot be read; *present says whether it has one.
bool readBackupList(const QString& dir, QMap<QString, Listed>* out, bool* present)
{
    const QString path = dir + BackupListName();
    const DiskAnswer there = FileThere(path);
    *present = there.isYes();
    if (there.unknown())
        return false;
    if (!*present)
        return true;
    disk::Stream f(ResolvePath(path));
    if (!f.open(QIODevice::ReadOnly).isYes() || f.size() > 1024 * 1024)
        return false;
    const disk::Bytes all = f.readAll();
    if (!all.isYes())
        return false;
    const QList<QByteArray> lines = all.bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kListHeader)
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const int a = line.indexOf(' '), b = a < 0 ? -1 : line.indexOf(' ', a + 1);
        if (b < 0)
            return false;
        Listed l;
        bool ok = false;
        l.size = line.left(a).toLongLong(&ok);
        l.digest = line.mid(a + 1, b - a - 1);
        l.name = QString::fromUtf8(line.mid(b + 1));
        if (!ok || l.size < 0 || l.digest.size() != 64 || l.name.isEmpty() || l.name.contains(QLatin1Char('/'))
            || l.name.contains(QLatin1Char('\\')))
            return false;
        out->insert(l.name.toLower(), l);
    }
    return true;
}

quint32 le16(const char* p) { return quint8(p[0]) | quint32(quint8(p[1])) << 8; }
quint32 le32(const char* p) { return le16(p) | le16(p + 2) << 16; }

// Why a table and its memo file cannot be restored together: the table has
// memo fields and no memo file, or points at a memo past the memo file's
// end (the memo file is from an older time than the table). "" when they fit.
QString memoProblem(const QString& table, const QString& tableName, const QString& memo, const QString& memoName)
{
    disk::Stream f(table);
    if (!f.open(QIODevice::ReadOnly).isYes())
        return QStringLiteral("%1 in the backup folder cannot be read.").arg(tableName);
    const disk::Bytes headRead = f.read(32);
    if (!headRead.isYes())
        return QStringLiteral("%1 in the backup folder cannot be read.").arg(tableName);
    const QByteArray head = headRead.bytes;
    if (head.size() < 32)
        return QStringLiteral("%1 in the backup folder is not a table.").arg(tableName);
    const quint32 count = le32(head.constData() + 4);
    const qint64 headerLength = le16(head.constData() + 8), recordLength = le16(head.constData() + 10);
    if (headerLength < 33 || recordLength < 1 || headerLength > f.size())
        return QStringLiteral("%1 in the backup folder is not a table.").arg(tableName);
    // Fields that cannot be read are never taken for a table without memo
    // fields.
    const disk::Bytes fieldsRead = f.read(headerLength - 32);
    if (!fieldsRead.isYes())
        return QStringLiteral("%1 in the backup folder cannot be read.").arg(tableName);
    const QByteArray fields = fieldsRead.bytes;
    QList<QPair<int, int>> memoFields;   // offset in the record, width
    int offset = 1;
    for (int at = 0; at + 32 <= fields.size() && fields.at(at) != '\x0d'; at += 32) {
        const int width = quint8(fields.at(at + 16));
        if (fields.at(at + 11) == 'M')
            memoFields << qMakePair(offset, width);
        offset += width;
    }
    if (memoFields.isEmpty())
        return QString();
    if (memo.isEmpty())
        return QStringLiteral("%1 has memo fields, but its memo file %2 is not in the backup folder.")
            .arg(tableName, memoName);
    struct stat memoStat;
    if (!disk::Look(memo, &memoStat, true).isYes())
        return QStringLiteral("%1 in the backup folder cannot be read.").arg(memoName);
    const qint64 memoSize = memoStat.st_size;
    const qint64 records = std::min<qint64>(count, (f.size() - headerLength) / recordLength);
    if (!f.seek(headerLength).isYes())
        return QStringLiteral("%1 in the backup folder cannot be read.").arg(tableName);
    constexpr qint64 kBatch = 4096;
    for (qint64 done = 0; done < records;) {
        const qint64 n = std::min(kBatch, records - done);
        const disk::Bytes batchRead = f.read(n * recordLength);
        const QByteArray batch = batchRead.bytes;
        if (!batchRead.isYes() || batch.size() != n * recordLength)
            return QStringLiteral("%1 in the backup folder cannot be read.").arg(tableName);
        for (qint64 r = 0; r < n; ++r) {
            const char* record = batch.constData() + r * recordLength;
            for (const auto& [at, width] : memoFields) {
                if (at + width > recordLength)
                    continue;
                bool ok = false;
                const qint64 block = QByteArray(record + at, width).trimmed().toLongLong(&ok);
                if (ok && block > 0 && block * 512 >= memoSize)
                    return QStringLiteral("%1 and %2 are not of the same backup: the table names memo texts "
                                          "past the end of the memo file.")
                        .arg(tableName, memoName);
            }
        }
        done += n;
    }
    return QString();
}

// Logs the group's retirement fault (LogRetireFault) however the change
// ends: a journal left unproven is told whether the change was made or not.
class RetireFaultLog {
public:
    explicit RetireFaultLog(const FILEGROUP& group) : group_(group) {}
    ~RetireFaultLog() { LogRetireFault(group_.RETIREFAULT()); }
    RetireFaultLog(const RetireFaultLog&) = delete;
    RetireFaultLog& operator=(const RetireFaultLog&) = delete;

private:
    const FILEGROUP& group_;
};

// The group's named points go to the table engine's write hook, where the
// crash tests stop a writer (nothing in the program plugs anything in).
void groupPoint(const char* point)
{
    cvd::dbfcore::DbWriteHook()(point);
}

QString errnoWhy(const QString& what, const QString& path, int err)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

// The names of a folder matching *.dbf and *.dbt (letter case ignored), read
// whole; false (why) when the folder cannot be read.
bool tableNames(const QString& dir, QStringList* dbf, QStringList* dbt, QString* why)
{
    const QString resolved = ResolvePath(dir);
    QStringList names;
    const DiskAnswer listed = FolderEntries(resolved, &names);
    if (!listed.isYes()) {
        *why = listed.isNo() ? errnoWhy(QStringLiteral("Cannot read the folder"), resolved, ENOENT) : listed.why;
        return false;
    }
    for (const QString& name : std::as_const(names)) {
        if (name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            *dbf << name;
        else if (name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive))
            *dbt << name;
    }
    // ListFolder's order: letter case ignored, then code units.
    auto order = [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(dbf->begin(), dbf->end(), order);
    std::sort(dbt->begin(), dbt->end(), order);
    return true;
}

QString baseOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)).toLower();
}

bool isMemoName(const QString& name)
{
    return name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive);
}

} // namespace

QStringList RequiredDataFiles()
{
    return {QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"), QStringLiteral("layout.dbt")};
}

bool DataFilesOf(const QString& folder, QStringList* names, QString* why)
{
    const QString dir = folderOrData(folder);
    QStringList dbf, dbt;
    names->clear();
    if (!tableNames(dir, &dbf, &dbt, why))
        return false;
    for (const QString& name : dbf + dbt) {
        if (isRequired(name))
            continue;
        const DiskAnswer there = FileThere(dir + name);
        if (there.unknown()) {
            *why = there.why;
            return false;
        }
        if (there.isYes())
            *names << name;
    }
    return true;
}

QStringList _GETFILES(const QString& folder)
{
    QStringList names;
    QString why;
    DataFilesOf(folder, &names, &why);
    return names;
}

namespace {

// When a file was last changed, as a look at it shows (links followed): No
// when the name leads to nothing or to no plain file.
DiskAnswer changedAt(const QString& name, QDateTime* when)
{
    const QString path = ResolvePath(name);
    if (path.isEmpty() || IsForeignPath(name))
        return DiskAnswer::no();
    struct stat st;
    const DiskAnswer there = LookAt(path, &st, true);
    if (!there.isYes())
        return there;
    if (!S_ISREG(st.st_mode))
        return DiskAnswer::no();
    *when = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return DiskAnswer::yes();
}

} // namespace

DiskAnswer NEWERDATE(const QString& file1, const QString& file2)
{
    QDateTime t1, t2;
    const DiskAnswer a = changedAt(file1, &t1);
    if (a.unknown())
        return a;
    const DiskAnswer b = changedAt(file2, &t2);
    if (b.unknown())
        return b;
    if (a.isNo() || b.isNo())
        return DiskAnswer::no();
    const QDate d1 = t1.date(), d2 = t2.date();
    if (d1 != d2)
        return DiskAnswer::of(d1 > d2);
    return DiskAnswer::of(t1.time().toString(QStringLiteral("hh:mm:ss")) > t2.time().toString(QStringLiteral("hh:mm:ss")));
}

QString ChosenFolderText(const QString& answer)
{
    return withSeparator(answer.trimmed());
}

QString BackupStartFolder(bool make)
{
    const QString start = DataFolder() + QStringLiteral("backup");
    struct stat st;
    DiskAnswer there = LookAt(start, &st, true);
    if (make && there.isNo() && disk::MakeFolders(start).isYes())
        there = LookAt(start, &st, true);
    return there.isYes() && S_ISDIR(st.st_mode) ? start : DataFolder();
}

DiskAnswer SameFolder(const QString& a, const QString& b)
{
    QString pa, pb;
    struct stat sa, sb;
    for (const auto& [text, path, st] : {std::tuple{&a, &pa, &sa}, std::tuple{&b, &pb, &sb}}) {
        const DiskAnswer there = lookAtFolder(*text, path, st);
        if (!there.isYes())
            return there;
    }
    return DiskAnswer::of(S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

QString MissingRequiredFile(const QString& folder, QString* why)
{
    const QString dir = folderOrData(folder);
    for (const QString& name : RequiredDataFiles()) {
        const DiskAnswer there = FileThere(dir + name);
        if (there.unknown() && why)
            *why = there.why;
        if (!there.isYes())
            return name;
    }
    return QString();
}

QString BackupListName()
{
    return QStringLiteral("backupfiles.txt");
}

bool CopyDataFilesTo(const QString& targetFolder, QString* error, bool* unsettled)
{
    if (unsettled)
        *unsettled = false;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString dir = withSeparator(targetFolder.trimmed());
    // Never a file onto itself, whatever the folder texts say.
    if (dir.isEmpty())
        return fail(QStringLiteral("The backup folder is the data folder."));
    const DiskAnswer same = SameFolder(dir, DataFolder());
    if (same.unknown())
        return fail(same.why);
    if (same.isYes())
        return fail(QStringLiteral("The backup folder is the data folder."));
    // The folder is made only when a look shows nothing there; one that
    // cannot be looked at is left as it is.
    QString resolved;
    struct stat folderStat;
    const DiskAnswer folderThere = lookAtFolder(dir, &resolved, &folderStat);
    if (folderThere.unknown())
        return fail(folderThere.why);
    if (folderThere.isYes() && !S_ISDIR(folderStat.st_mode))
        return fail(QStringLiteral("The backup folder %1 is a file, not a folder.").arg(dir));
    if (resolved.isEmpty() || (folderThere.isNo() && !disk::MakeFolders(resolved).isYes()))
        return fail(QStringLiteral("The folder %1 cannot be made.").arg(dir));

    // Every table of the data folder, or no backup: a name that cannot be
    // looked at is never taken for one that is not there.
    QStringList extra;
    QString why;
    if (!DataFilesOf(QString(), &extra, &why))
        return fail(why);
    FILEGROUP group;
    const RetireFaultLog logged(group);
    group.WRITEPOINTS(groupPoint);
    group.WHOSE(QStringLiteral("backup"));
    QByteArray list = kListHeader + '\n';
    QSet<QString> seen;
    for (const QString& name : RequiredDataFiles() + extra) {
        const QString to = target(dir, name);
        if (seen.contains(to.toLower()))
            continue;
        seen.insert(to.toLower());
        if (!group.STAGECOPY(DataFolder() + name, to, &why))
            return fail(why);
        qint64 size = 0;
        const QByteArray digest = fileDigest(group.STAGED(to), &size);
        if (digest.isEmpty())
            return fail(QStringLiteral("Cannot read the copy of %1.").arg(name));
        list += QByteArray::number(size) + ' ' + digest + ' ' + disk::NameOf(to).toUtf8() + '\n';
    }
    // The list goes in last: a folder whose list is in place holds the files it names.
    if (!group.STAGEBYTES(target(dir, BackupListName()), list, &why))
        return fail(why);
    if (!group.COMMIT(&why)) {
        if (unsettled)
            *unsettled = group.UNSETTLED();
        return fail(why);
    }
    return true;
}

DiskAnswer LocalDesignFilesNewer(const QString& source)
{
    // A file that cannot be looked at cannot be told older or newer: the
    // answer is that, whatever the other files show.
    const QString dir = withSeparator(source.trimmed());
    bool newer = false;
    for (const QString& name : RequiredDataFiles()) {
        const DiskAnswer n = NEWERDATE(DataFolder() + name, dir + name);
        if (n.unknown())
            return n;
        newer = newer || n.isYes();
    }
    return DiskAnswer::of(newer);
}

QString KeptFileName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const bool memo = dot >= 0 && name.mid(dot).compare(QLatin1String(".dbt"), Qt::CaseInsensitive) == 0;
    return base + (memo ? QStringLiteral(".olt") : QStringLiteral(".olf"));
}

QString BackupFolderProblem(const QString& folder, const QStringList& names, const QMap<QString, QString>& files)
{
    const QString dir = folderOrData(folder);
    auto pathOf = [&](const QString& name) { return files.value(name, ResolvePath(dir + name)); };

    // Tables and memo files by base name.
    QMap<QString, QString> tables, memos;
    for (const QString& name : names)
        (isMemoName(name) ? memos : tables).insert(baseOf(name), name);

    QMap<QString, Listed> listed;
    bool hasList = false;
    if (!readBackupList(dir, &listed, &hasList))
        return QStringLiteral("The backup's list of files (%1) cannot be read.").arg(BackupListName());
    if (hasList) {
        QSet<QString> present;
        for (const QString& name : names)
            present.insert(name.toLower());
        for (const Listed& l : listed) {
            if (present.contains(l.name.toLower()))
                continue;
            const DiskAnswer there = FileThere(dir + l.name);
            if (there.unknown())
                return QStringLiteral("%1 of this backup cannot be looked at in the backup folder (%2).").arg(l.name, there.why);
            if (there.isNo())
                return QStringLiteral("%1 of this backup is missing from the backup folder.").arg(l.name);
        }
        for (const QString& name : names) {
            const auto it = listed.constFind(name.toLower());
            if (it == listed.constEnd()) {
                // Beside a table or memo file of the backup, a file from another time.
                const QString partner = isMemoName(name) ? tables.value(baseOf(name)) : memos.value(baseOf(name));
                if (!partner.isEmpty() && listed.contains(partner.toLower()))
                    return QStringLiteral("%1 is not of the same backup as %2.").arg(name, partner);
                continue;
            }
            qint64 size = -1;
            const QByteArray digest = fileDigest(pathOf(name), &size);
            if (digest.isEmpty())
                return QStringLiteral("%1 in the backup folder cannot be read.").arg(name);
            if (size != it->size || digest != it->digest)
                return QStringLiteral("%1 has changed since the backup was made: it is not the file of this backup.")
                    .arg(name);
        }
    }
    // With or without a list: each table with its own memo file.
    for (auto it = memos.constBegin(); it != memos.constEnd(); ++it)
        if (!tables.contains(it.key()))
            return QStringLiteral("The memo file %1 has no table beside it in the backup folder.").arg(it.value());
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        const QString memo = memos.value(it.key());
        const QString memoName = memo.isEmpty() ? disk::BaseNameOf(it.value()) + QStringLiteral(".dbt") : memo;
        const QString problem = memoProblem(pathOf(it.value()), it.value(), memo.isEmpty() ? QString() : pathOf(memo), memoName);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QString SettleBackupFolder(const QString& folder)
{
    const QString dir = withSeparator(folder.trimmed());
    const FileGroupSettling b = FileGroupSettle(dir, groupPoint);
    LogRetireFault(b.retireFault);
    if (b.outcome == FileGroupSettling::Refused)
        return b.why;
    if (!b.why.isEmpty())
        return QStringLiteral("A backup into %1 was cut short before it replaced any file there, and the copies it left "
                              "could not all be removed for good: %2. Nothing was restored; the next try removes them.")
            .arg(dir, b.why);
    return QString();
}

bool RestoreDataFilesFrom(const QString& source, QString* error, bool* unsettled)
{
    if (unsettled)
        *unsettled = false;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString dir = withSeparator(source.trimmed());
    const DiskAnswer same = SameFolder(dir, DataFolder());
    if (same.unknown())
        return fail(same.why);
    if (same.isYes())
        return fail(QStringLiteral("The backup folder is the data folder."));
    // A backup into that folder cut short is finished (or removed) first; one
    // that cannot be settled refuses the restore.
    if (const QString why = SettleBackupFolder(dir); !why.isEmpty())
        return fail(why);

    QStringList extra;
    QString why;
    if (!DataFilesOf(dir, &extra, &why))
        return fail(why);
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : RequiredDataFiles() + extra) {
        const QString to = target(DataFolder(), name);
        if (to.isEmpty() || seen.contains(to))
            continue;
        seen.insert(to);
        names << name;
    }
    // A folder that cannot be restored is refused before anything is copied.
    if (const QString problem = BackupFolderProblem(dir, names); !problem.isEmpty())
        return fail(problem);

    // 1. Every file to its temporary name; nothing of the data folder changes
    // yet (a restore of the data folder cut short is settled first).
    FILEGROUP group;
    const RetireFaultLog logged(group);
    group.WRITEPOINTS(groupPoint);
    group.WHOSE(RestoreChangeName());
    QMap<QString, QString> staged;
    for (const QString& name : names) {
        const QString to = target(DataFolder(), name);
        if (!group.STAGECOPY(dir + name, to, &why))
            return fail(why.isEmpty() ? QStringLiteral("Cannot copy %1").arg(dir + name) : why);
        group.KEEP(to, target(DataFolder(), KeptFileName(disk::NameOf(to))));
        staged.insert(name, group.STAGED(to));
    }
    // 2. The copies are what the backup holds (a file may have changed while
    // it was copied).
    if (const QString problem = BackupFolderProblem(dir, names, staged); !problem.isEmpty())
        return fail(problem);
    // 3. Into place, each replaced file kept, as one change with a journal.
    if (!group.COMMIT(&why)) {
        if (unsettled)
            *unsettled = group.UNSETTLED();
        return fail(why);
    }
    return true;
}

void LogRetireFault(const QString& fault)
{
    if (fault.isEmpty())
        return;
    ERRORINFO e;
    e.GENCODE = 24;   // a write error
    e.SUBSYSTEM = QStringLiteral("FILES");
    e.OPERATION = QStringLiteral("WRITE");
    e.DESCRIPTION = fault;
    e.CANDEFAULT = true;
    (void)AppendErrorLog(e);
}

QString RestoreChangeName()
{
    return QStringLiteral("restore");
}

QString MergeChangeName()
{
    return QStringLiteral("merge");
}

namespace {

// Whose change a settled journal of the data folder was: as it says, or,
// for one of an earlier build that says none, as its files show (the
// start-up merge replaces only the copies .olf and .olt of the user's
// tables; a restore replaces tables and memo files).
enum class Whose { Restore, Merge, Unknown };

Whose whoseChange(const FileGroupSettling& s)
{
    if (s.change == RestoreChangeName())
        return Whose::Restore;
    if (s.change == MergeChangeName())
        return Whose::Merge;
    if (!s.change.isEmpty() || s.targets.isEmpty())
        return Whose::Unknown;
    bool copies = true, tables = true;
    for (const QString& name : s.targets) {
        const QString ext = name.right(4).toLower();
        copies = copies && (ext == QLatin1String(".olf") || ext == QLatin1String(".olt"));
        tables = tables && (ext == QLatin1String(".dbf") || ext == QLatin1String(".dbt"));
    }
    return copies ? Whose::Merge : tables ? Whose::Restore : Whose::Unknown;
}

QString refusedText(Whose whose, const QString& why)
{
    const QString what = whose == Whose::Restore ? QStringLiteral("A restore of the data files")
                         : whose == Whose::Merge
                             ? QStringLiteral("The start-up merge's copying of your tables to .olf and .olt")
                             : QStringLiteral("A change of the data files (a restore, or the start-up merge's copying "
                                              "of your tables)");
    const QString files = whose == Whose::Restore
                              ? QStringLiteral("The data files may be partly those of the backup and partly the earlier "
                                               "ones. ")
                              : QString();
    return QStringLiteral("%1 was cut short, and it can be neither finished nor taken back:\n%2\n\n%3No table is "
                          "opened while its journal %4 stays in the data folder. Retry once the cause is mended, or "
                          "end the program, look at the files and remove the journal.")
        .arg(what, why, files, FileGroupJournalName());
}

// A journal held by a change under way in another run (a restore, a backup
// or the start-up merge at another workstation): nothing was cut short, and
// its journal is that live change's own, never to be removed.
QString liveText(const QString& why)
{
    return QStringLiteral("A restore or the start-up merge is under way at another workstation:\n%1\n\nNo table is "
                          "opened while it works. Wait for it to end, then Retry (or start the program again); leave "
                          "its journal %2 where it is.")
        .arg(why, FileGroupJournalName());
}

// A data folder (or its journal) that cannot be looked at or read: whether
// a change was cut short there cannot be told.
QString unreadText(const QString& why)
{
    return QStringLiteral("Whether a restore or the start-up merge was cut short in the data folder cannot be told:\n"
                          "%1\n\nNo table is opened until it can be. Retry once the cause is mended.")
        .arg(why);
}

// What a change cut short before its commit point left, as the settling says.
QString copiesText(const FileGroupSettling& s)
{
    return s.why.isEmpty() ? QStringLiteral("its copies were removed.")
                           : QStringLiteral("its copies could not all be removed (%1); the next start tries again.")
                                 .arg(s.why);
}

} // namespace

RestoreSettling SettleRestore()
{
    for (;;) {
        const FileGroupSettling s = FileGroupSettle(DataFolder(), groupPoint);
        LogRetireFault(s.retireFault);
        const Whose whose = whoseChange(s);
        switch (s.outcome) {
        case FileGroupSettling::Nothing: return RestoreSettling::Nothing;
        case FileGroupSettling::Discarded:
            if (whose == Whose::Merge) {
                ShowWarning(QStringLiteral("Start-up merge undone"),
                            QStringLiteral("The start-up merge of the delivered tables was cut short while it copied "
                                           "your tables, before it replaced any file. Your tables and their earlier "
                                           "copies (.olf, .olt) are as they were; ")
                                + copiesText(s));
                return RestoreSettling::MergeUndone;
            }
            ShowWarning(whose == Whose::Restore ? QStringLiteral("Restore not made") : QStringLiteral("Change not made"),
                        (whose == Whose::Restore
                             ? QStringLiteral("A restore of the data files was cut short before it changed any of them. ")
                             : QStringLiteral("A change of the data files (a restore, or the start-up merge's copying "
                                              "of your tables) was cut short before it changed any of them. "))
                            + QStringLiteral("The data files are as they were before it; ") + copiesText(s));
            return RestoreSettling::AsItWas;
        case FileGroupSettling::Finished:
            if (whose == Whose::Restore) {
                ShowWarning(QStringLiteral("Restore finished"),
                            QStringLiteral("A restore of the data files was cut short after its copies were complete; "
                                           "it has now been finished. The data files are those of the backup; each "
                                           "file it replaced is kept beside it (.olf, .olt)."));
                return RestoreSettling::Restored;
            }
            ShowWarning(whose == Whose::Merge ? QStringLiteral("Start-up merge's copies finished")
                                              : QStringLiteral("Change finished"),
                        whose == Whose::Merge
                            ? QStringLiteral("The start-up merge of the delivered tables was cut short after its "
                                             "copies of your tables were complete; they have now been put in place "
                                             "(%1). No restore was made, and no other file was changed by it.")
                                  .arg(s.targets.join(QStringLiteral(", ")))
                            : QStringLiteral("A change of the data files (a restore, or the start-up merge's copying "
                                             "of your tables) was cut short after its copies were complete; it has "
                                             "now been finished (%1).")
                                  .arg(s.targets.join(QStringLiteral(", "))));
            return RestoreSettling::ChangeFinished;
        case FileGroupSettling::Refused: break;
        }
        ERRORINFO e;
        e.GENCODE = 21;
        e.SUBSYSTEM = QStringLiteral("FILES");
        e.OPERATION = whose == Whose::Merge ? QStringLiteral("MERGE") : QStringLiteral("RESTORE");
        e.FUNCNAME = QStringLiteral("SettleRestore");
        e.FILENAME = DataFolder() + FileGroupJournalName();
        e.DESCRIPTION = s.live ? liveText(s.why) : s.unread ? unreadText(s.why) : refusedText(whose, s.why);
        e.CANRETRY = true;
        if (RaiseError(e) != ErrorChoice::Retry)
            return RestoreSettling::Refused;
    }
}
