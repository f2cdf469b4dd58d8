// Moving a table with its memo file into the place of another table as one
// replacement (DbMoveTable), and finishing such a move after a crash.
//
// The mover holds exclusive open locks on both tables (source and target)
// for the whole move. With a memo file it first writes a journal beside the
// target (<target>.cvdjournal: "move", the source table, the source memo,
// the target memo, and the device and inode numbers of the two source
// files), then renames the memo, then the table, then removes the journal.
// A killed mover leaves either no journal (nothing renamed: the old pair in
// place, the source whole) or a journal that the next open of the target
// follows to the end (the new pair in place, the source gone). The journal
// is followed only while the named files are still the ones it recorded, so
// a journal left behind never moves a later table of the same name.
#include "platform/dbf/dbfcore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvd::dbfcore {

namespace {

const QString kMoveTag = QStringLiteral("move");

struct FileId {
    qint64 dev = -1, ino = -1;
    bool operator==(const FileId&) const = default;
};

FileId fileId(const QString& p)
{
    struct stat st;
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
        return {};
    return {qint64(st.st_dev), qint64(st.st_ino)};
}

bool exists(const QString& p) { return fileId(p).ino >= 0; }

bool sameFolder(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.isAbsolute() && fb.isAbsolute() && fa.absolutePath() == fb.absolutePath();
}

bool hasSuffix(const QString& p, const char* suffix)
{
    return QFileInfo(p).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool sameBase(const QString& a, const QString& b)
{
    return QFileInfo(a).completeBaseName().compare(QFileInfo(b).completeBaseName(), Qt::CaseInsensitive) == 0;
}

// An exclusive open lock on a table file; fd -1 when the file is missing.
struct HeldTable {
    int fd = -1;
    ~HeldTable()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Ok, Busy (a live holder) or Error (cannot be opened for writing).
    LockResult take(const QString& path)
    {
        fd = openFile(path, O_RDWR);
        if (fd < 0)
            return errno == ENOENT ? LockResult::Ok : LockResult::Error;
        return lockRegion(fd, true, kOpenLockPos, 1);
    }
};

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void unlinkFile(const QString& p) { ::unlink(QFile::encodeName(p).constData()); }

} // namespace

bool recoverMove(const QString& tablePath, const QString& journal)
{
    QFile jf(journal);
    if (!jf.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(jf.read(16384)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    jf.close();
    if (lines.isEmpty() || lines.at(0) != kMoveTag)
        return false;
    // From here on the journal is a move's: it is followed or discarded, never
    // read as a replacement's.
    const QStringList ids = lines.size() == 5 ? lines.at(4).split(QLatin1Char(' ')) : QStringList();
    const bool valid = ids.size() == 3 && sameFolder(lines.at(1), tablePath) && sameFolder(lines.at(2), tablePath)
                       && sameFolder(lines.at(3), tablePath) && hasSuffix(lines.at(1), "dbf")
                       && hasSuffix(lines.at(2), "dbt") && hasSuffix(lines.at(3), "dbt") && sameBase(lines.at(1), lines.at(2))
                       && sameBase(lines.at(3), tablePath) && !sameBase(lines.at(1), tablePath);
    if (!valid) {
        unlinkFile(journal);
        return true;
    }
    const QString srcTable = lines.at(1), srcMemo = lines.at(2), dstMemo = lines.at(3);
    const FileId tableId{ids.at(0).toLongLong(), ids.at(1).toLongLong()};
    const FileId memoId{tableId.dev, ids.at(2).toLongLong()};
    // A live mover holds both tables locked: then this is no crash.
    HeldTable src, dst;
    if (src.take(srcTable) != LockResult::Ok || dst.take(tablePath) != LockResult::Ok)
        return true;
    // Only the files the journal recorded are moved, the memo file first.
    if (fileId(srcMemo) == memoId)
        renameFile(srcMemo, dstMemo);
    if (fileId(dstMemo) == memoId && fileId(srcTable) == tableId)
        renameFile(srcTable, tablePath);
    fsyncDir(tablePath);
    // The journal goes once the move is complete, or once it can never be
    // completed (the recorded files are no longer where it left them).
    if (fileId(tablePath) == tableId || fileId(srcTable) != tableId || fileId(dstMemo) != memoId) {
        unlinkFile(journal);
        fsyncDir(journal);
    }
    return true;
}

bool moveTable(const QString& from, const QString& to, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString source = resolveTableName(from, QStringLiteral(".dbf"));
    const QString target = resolveTableName(to, QStringLiteral(".dbf"));
    if (source.isEmpty() || target.isEmpty())
        return fail(QStringLiteral("Invalid table name: \"%1\"").arg(source.isEmpty() ? from : to));
    if (!sameFolder(source, target))
        return fail(QStringLiteral("%1 and %2 are not in one folder").arg(source, target));
    if (sameFile(source, target))
        return fail(QStringLiteral("%1 cannot be moved onto itself").arg(source));
    PairWriter::recover(source);
    PairWriter::recover(target);
    if (!exists(source))
        return fail(QStringLiteral("%1: no such table").arg(source));

    HeldTable src, dst;
    for (const auto& [held, path] : {std::pair{&src, source}, std::pair{&dst, target}}) {
        const LockResult r = held->take(path);
        if (r == LockResult::Busy) {
            NETERR(true);
            return fail(QStringLiteral("%1 is in use elsewhere: the move is refused").arg(path));
        }
        if (r == LockResult::Error)
            return fail(QStringLiteral("%1: %2").arg(path, errnoText()));
    }
    const bool targetHadMemo = isMemoTable(target);
    const QString targetMemo = memoPathFor(target);

    if (!isMemoTable(source)) {
        if (!renameFile(source, target))
            return fail(QStringLiteral("cannot replace %1: %2").arg(target, errnoText()));
        fsyncDir(target);
        // The replaced table's own memo file has no table any more.
        if (targetHadMemo && !memoOfAnotherTable(target, targetMemo))
            unlinkFile(targetMemo);
        return true;
    }

    const QString sourceMemo = memoPathFor(source);
    if (!exists(sourceMemo))
        return fail(QStringLiteral("%1: the memo file %2 is missing").arg(source, sourceMemo));
    if (memoOfAnotherTable(target, targetMemo))
        return fail(QStringLiteral("%1: the moved memo file would replace %2, the memo file of another table")
                        .arg(target, targetMemo));
    const FileId tableId = fileId(source), memoId = fileId(sourceMemo);
    const QString journal = target + QStringLiteral(".cvdjournal");
    const QByteArray text = QStringList{kMoveTag, source, sourceMemo, targetMemo,
                                        QStringLiteral("%1 %2 %3").arg(tableId.dev).arg(tableId.ino).arg(memoId.ino)}
                                .join(QLatin1Char('\n'))
                                .append(QLatin1Char('\n'))
                                .toUtf8();
    const int jfd = openFile(journal, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (jfd < 0 || !pwriteAll(jfd, text.constData(), text.size(), 0) || ::fsync(jfd) != 0) {
        const QString why = errnoText();
        if (jfd >= 0)
            ::close(jfd);
        unlinkFile(journal);
        return fail(QStringLiteral("cannot write %1: %2").arg(journal, why));
    }
    ::close(jfd);
    fsyncDir(journal);
    writePoint("move:journal");
    if (!renameFile(sourceMemo, targetMemo)) {
        const QString why = errnoText();
        unlinkFile(journal);
        return fail(QStringLiteral("cannot replace %1: %2").arg(targetMemo, why));
    }
    writePoint("move:memo-renamed");
    if (!renameFile(source, target)) {
        // The memo file is already moved: the journal stays, so that the
        // next open finishes the move.
        return fail(QStringLiteral("cannot replace %1: %2").arg(target, errnoText()));
    }
    fsyncDir(target);
    writePoint("move:table-renamed");
    unlinkFile(journal);
    fsyncDir(journal);
    return true;
}

} // namespace cvd::dbfcore

bool DbMoveTable(const QString& from, const QString& to, QString* error)
{
    return cvd::dbfcore::moveTable(from, to, error);
}

void DbRecoverTable(const QString& path)
{
    const QString p = cvd::dbfcore::resolveTableName(path, QStringLiteral(".dbf"));
    if (!p.isEmpty()) {
        cvd::dbfcore::PairWriter::recover(p);
        cvd::dbfcore::recoverUnits(p);
    }
}
