// Moving the delivered table "_<name>" with its memo file into the place of
// "<name>" as one replacement (DbMoveTable; the start-up merge is the only
// mover), and finishing such a move after a crash.
//
// The mover holds exclusive open locks on both tables (source and target)
// for the whole move. With a memo file it first writes a journal beside the
// target (<target>.cvdjournal, journal.h: the names of the source table, the
// source memo and the target memo in the folder, and the file numbers of the
// two source files), then renames the memo, then the table, then retires the
// journal. A killed mover leaves either no journal (nothing renamed: the old
// pair in place, the source whole) or a journal that the next open of the
// target follows to the end (the new pair in place, the source gone), by
// whatever path it reaches the folder. The journal is followed only while
// the named files are still the ones it recorded, so a journal left behind
// never moves a later table of the same name, and only when it names the
// target's delivered table, as plain files, and the target's memo file in
// the letter case the table opens it with: any other is refused, kept and
// told. A journal whose moved memo file is in place while its moved table is
// no longer where it recorded it can never be finished: it is refused, kept
// and told, never retired, and the target stays closed. Every rename is
// proven by the file numbers the folder then shows, and a look-up that fails
// concludes nothing. The rules shared with the other journals: crashsafety.h.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/dbserver_p.h"
#include "platform/dbf/journal.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::dbfcore {

namespace {

// What the folder shows under a name: a file (its number, the same from
// every workstation that reaches the folder, unlike the device number, and
// whether it is a plain file), none (ENOENT), or nothing at all (the look-up
// failed: a disk or share that fails the call), from which no conclusion is
// drawn.
struct Look {
    DiskAnswer there;
    qint64 no = -1;
    bool plain = false;

    bool is(qint64 n) const { return there.isYes() && no == n; }
};

Look lookAt(const QString& p)
{
    struct stat st;
    const DiskAnswer there = cvd::dbfcore::lookAt(p, &st);
    if (!there.isYes())
        return {there};
    return {there, qint64(st.st_ino), S_ISREG(st.st_mode)};
}

// Whether the name leads to the file numbered n.
DiskAnswer leadsTo(const QString& p, qint64 n)
{
    const Look l = lookAt(p);
    return l.there.unknown() ? l.there : DiskAnswer::of(l.is(n));
}

bool sameFolder(const QString& a, const QString& b)
{
    return disk::IsAbsolute(a) && disk::IsAbsolute(b) && disk::FolderOf(a) == disk::FolderOf(b);
}

bool sameBase(const QString& a, const QString& b)
{
    return disk::BaseNameOf(a).compare(disk::BaseNameOf(b), Qt::CaseInsensitive) == 0;
}

// An exclusive open lock on a table file; fd -1 when the file is missing.
struct HeldTable {
    int fd = -1;
    // Only locked, never written through: the close tells nothing.
    ~HeldTable()
    {
        if (fd >= 0)
            disk::Drop(fd);
    }
    void release()
    {
        if (fd >= 0)
            disk::Drop(fd);
        fd = -1;
    }
    // Ok, Busy (a live holder) or Error (cannot be opened for writing).
    LockResult take(const QString& path)
    {
        const disk::Opened opened = disk::Open(path, O_RDWR);
        if (!opened.isYes())
            return opened.error == ENOENT ? LockResult::Ok : LockResult::Error;
        fd = opened.fd;
        return lockRegion(fd, true, kOpenLockPos, 1);
    }
};

// The program moves one table only: the delivered table, "_<name>", into
// the place of the user's "<name>" at start-up (the merge of the delivered
// tables). The names are compared as the file layer resolves them, ignoring
// letter case.
QString deliveredNameFor(const QString& target)
{
    return QStringLiteral("_") + disk::NameOf(target);
}

bool isDeliveredFor(const QString& source, const QString& target)
{
    return disk::NameOf(source).compare(deliveredNameFor(target), Qt::CaseInsensitive) == 0;
}


} // namespace

bool recoverMove(const QString& tablePath, const QString& journal, QString* refused, bool* unfinished)
{
    if (unfinished)
        *unfinished = false;
    // Read only as a plain file of the folder: anything else is the
    // replacement's recovery's to refuse. A journal that was seen holding
    // bytes but cannot be looked at now may be a move's still to finish:
    // nothing is concluded from it, and nobody reads it as a replacement's.
    struct stat jst;
    const DiskAnswer there = cvd::dbfcore::lookAt(journal, &jst);
    if (there.unknown()) {
        const QString text = QStringLiteral("%1 was not followed: %2. Nothing was renamed, the journal was left where "
                                            "it is, and the table cannot be opened until an opening can look at it.")
                                 .arg(journal, there.why);
        tellJournalRefusal(journal, text, 0);
        if (refused)
            *refused = text;
        if (unfinished)
            *unfinished = true;
        return true;
    }
    if (there.isNo() || !S_ISREG(jst.st_mode))
        return false;
    // A journal that is there but cannot be read may be a move's still to
    // finish: nothing is concluded from it, and nobody else reads it as a
    // replacement's. Refused, kept and told; the target stays closed (its
    // memo file may already be the moved one).
    QByteArray bytes;
    QString unread;
    bool absent = false;
    if (!readPlainJournal(journal, 16384, &bytes, &unread, &absent)) {
        // Gone since it was seen (read before the table's lock is taken: a
        // live writer retires its journal): nothing of a move to follow.
        if (absent)
            return false;
        const QString text = QStringLiteral("%1 was not followed: it cannot be read: %2. Nothing was renamed, the "
                                            "journal was left where it is, and the table cannot be opened until an "
                                            "opening reads it.")
                                 .arg(journal, unread);
        tellJournalRefusal(journal, text, 0);
        if (refused)
            *refused = text;
        if (unfinished)
            *unfinished = true;
        return true;
    }
    bool isMove = false;
    const std::optional<journal::Move> move = journal::parseMove(bytes, &isMove);
    if (!isMove)
        return false;
    // From here on the journal is a move's: it is followed, discarded or
    // refused, never read as a replacement's. Its names are of the target's
    // folder. One cut short was never whole: its mover died before renaming
    // anything.
    if (!move) {
        retireJournalAt(journal, nullptr);
        return true;
    }
    auto refuse = [&](const QString& text, bool pending) {
        tellJournalRefusal(journal, text, size_t(qHash(bytes)));
        if (refused)
            *refused = text;
        if (unfinished)
            *unfinished = pending;
        return true;
    };
    const QString folder = disk::FolderOf(tablePath) + QLatin1Char('/');
    if (!isDeliveredFor(move->sourceTable, tablePath) || !sameBase(move->sourceTable, move->sourceMemo)
        || !sameBase(move->targetMemo, tablePath))
        return refuse(QStringLiteral("%1 was not followed: it moves %2 (with %3) into the place of %4 (and %5), "
                                     "and only the delivered table %6 with its memo file is ever moved there. "
                                     "Nothing was renamed, and the journal was left where it is.")
                          .arg(journal, folder + move->sourceTable, folder + move->sourceMemo, tablePath,
                               folder + move->targetMemo, deliveredNameFor(tablePath)),
                      false);
    const QString srcTable = folder + move->sourceTable, srcMemo = folder + move->sourceMemo,
                  dstMemo = folder + move->targetMemo;
    // The target's memo file is the one the engine opens the table with: a
    // journal naming it in other letter case (LAYOUT.DBT beside layout.dbt)
    // would put the moved memo file where the table never reads it.
    if (disk::NameOf(memoPathFor(tablePath)) != move->targetMemo)
        return refuse(QStringLiteral("%1 was not followed: it names %2 as the memo file of %3, which opens with %4. "
                                     "Nothing was renamed, and the journal was left where it is.")
                          .arg(journal, dstMemo, tablePath, memoPathFor(tablePath)),
                      false);
    const qint64 tableId = qint64(move->tableNo), memoId = qint64(move->memoNo);
    // A live mover holds both tables locked: then this is no crash.
    HeldTable src, dst;
    const LockResult srcLock = src.take(srcTable), dstLock = dst.take(tablePath);
    if (srcLock == LockResult::Busy || dstLock == LockResult::Busy)
        return true;
    const QString lockWhy = errnoText();
    // A refusal from here on lets both tables go before it is told.
    auto refuseLetGo = [&](const QString& text, bool pending) {
        src.release();
        dst.release();
        return refuse(text, pending);
    };
    // Every conclusion below rests on the file numbers the folder shows,
    // read at once for each step: where it cannot tell them, nothing is
    // concluded (the target stays closed, the journal kept).
    struct Seen {
        Look table, srcTable, srcMemo, dstMemo;
        // The moved memo file is in, the moved table not (or the move can
        // still be followed): the target must stay closed.
        bool pending(qint64 tableId, qint64 memoId) const
        {
            return !table.is(tableId) && (dstMemo.is(memoId) || (srcTable.is(tableId) && srcMemo.is(memoId)));
        }
    };
    auto see = [&](Seen* s) {
        s->table = lookAt(tablePath);
        s->srcTable = lookAt(srcTable);
        s->srcMemo = lookAt(srcMemo);
        s->dstMemo = lookAt(dstMemo);
        for (const Look* l : {&s->table, &s->srcTable, &s->srcMemo, &s->dstMemo})
            if (l->there.unknown())
                return l->there.why;
        return QString();
    };
    Seen seen;
    if (const QString why = see(&seen); !why.isEmpty()) {
        return refuseLetGo(
            QStringLiteral("%1 was not finished: %2. Nothing was renamed, and the journal was left where "
                           "it is.")
                .arg(journal, why),
            true);
    }
    if (srcLock != LockResult::Ok || dstLock != LockResult::Ok) {
        return refuseLetGo(
            QStringLiteral("%1 was not finished: %2 cannot be opened: %3. Nothing was renamed, and the "
                           "journal was left where it is.")
                .arg(journal, srcLock != LockResult::Ok ? srcTable : tablePath, lockWhy),
            seen.pending(tableId, memoId));
    }
    // Only plain files of the folder are moved: a link in the place of the
    // delivered table or its memo file would bring another file (another
    // table of the folder, or one outside it) in as the target. Such a move
    // is never finished: the target stays closed only where its memo file is
    // already another.
    for (const auto& [look, path] : {std::pair{&seen.srcTable, srcTable}, std::pair{&seen.srcMemo, srcMemo}}) {
        if (look->there.isYes() && !look->plain)
            return refuseLetGo(QStringLiteral("%1 was not followed: %2 is not a plain file. Nothing was renamed, and "
                                              "the journal was left where it is.")
                                   .arg(journal, path),
                               seen.dstMemo.is(memoId) && !seen.table.is(tableId));
    }
    // Only the files the journal recorded are moved, the memo file first;
    // each rename is proven by the file numbers the folder then shows.
    QString failed;
    bool renamed = false;
    if (seen.srcMemo.is(memoId) && !seen.dstMemo.is(memoId)) {
        const DiskAnswer landed = renameProvenAnswer(srcMemo, dstMemo, [&] { return leadsTo(dstMemo, memoId); });
        renamed = landed.isYes();
        if (!landed.isYes()) {
            failed = landed.unknown()
                         ? QStringLiteral("it cannot be told whether %1 was renamed to %2: %3.").arg(srcMemo, dstMemo, landed.why)
                         : QStringLiteral("%1 could not be renamed to %2: %3. Nothing was renamed.")
                               .arg(srcMemo, dstMemo, landed.why);
        }
    }
    if (failed.isEmpty()) {
        const DiskAnswer memoIn = leadsTo(dstMemo, memoId), tableThere = leadsTo(srcTable, tableId);
        if (memoIn.unknown() || tableThere.unknown()) {
            failed = QStringLiteral("%1.").arg(memoIn.unknown() ? memoIn.why : tableThere.why);
        } else if (memoIn.isYes() && tableThere.isYes()) {
            const DiskAnswer landed = renameProvenAnswer(srcTable, tablePath, [&] { return leadsTo(tablePath, tableId); });
            renamed = renamed || landed.isYes();
            if (!landed.isYes())
                failed = landed.unknown()
                             ? QStringLiteral("it cannot be told whether %1 was renamed to %2: %3.")
                                   .arg(srcTable, tablePath, landed.why)
                             : QStringLiteral("%1 could not be renamed to %2: %3. The moved memo file is in place, the "
                                              "moved table is not.")
                                   .arg(srcTable, tablePath, landed.why);
        }
    }
    // The renames made here are proven on the disk by the folder's flush;
    // one that fails leaves them in place, not proven, told with what the
    // opening tells once its locks are let go.
    if (!flushFolderOf(tablePath).isYes() && renamed)
        tellUnproven(QStringLiteral("RECOVER"), tablePath,
                     unprovenText(tablePath, QStringLiteral("moved into place (a move cut short was finished)"),
                                  errnoText()));
    if (!failed.isEmpty()) {
        return refuseLetGo(
            QStringLiteral("%1 was not finished: %2 The table cannot be opened until an opening finishes the "
                           "move, and the journal was left where it is.")
                .arg(journal, failed),
            true);
    }
    // The journal goes once the move is complete, or once nothing of it went
    // in (the moved memo file is not where the journal puts it): then the
    // target's old pair stands whole. A moved memo file in place beside a
    // table that is not the moved one, with the moved table no longer where
    // the journal recorded it (a newer delivery copied in under its name),
    // is a move that can no longer be followed: refused, kept and told, and
    // the table stays closed, for it would open beside another table's memo.
    if (const QString why = see(&seen); !why.isEmpty()) {
        return refuseLetGo(
            QStringLiteral("%1 was not retired: %2. The journal was left where it is, and the table "
                           "cannot be opened until an opening finishes the move.")
                .arg(journal, why),
            true);
    }
    if (seen.table.is(tableId) || !seen.dstMemo.is(memoId)) {
        retireJournalAt(journal, nullptr);
        return true;
    }
    return refuseLetGo(QStringLiteral("%1 was not finished: the moved memo file %2 is in place, but the moved table "
                                      "is no longer %3 (another file stands there, or none). The table cannot be "
                                      "opened beside that memo file, and the journal was left where it is.")
                           .arg(journal, dstMemo, srcTable),
                       true);
}

bool moveTable(const QString& from, const QString& to, QString* error, QString* unproven, int heldTargetFd)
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
    const DiskAnswer itself = sameFileAnswer(source, target);
    if (itself.unknown())
        return fail(QStringLiteral("nothing was moved: %1").arg(itself.why));
    if (itself.isYes())
        return fail(QStringLiteral("%1 cannot be moved onto itself").arg(source));
    if (!isDeliveredFor(source, target))
        return fail(QStringLiteral("%1 cannot be moved into the place of %2: only the delivered table %3 is moved there")
                        .arg(source, target, deliveredNameFor(target)));
    // A replacement or a move of either table that cannot be finished, or a
    // journal refused, keeps the move off: nothing is renamed beside it.
    for (const QString& path : {source, target}) {
        QString refused;
        if (!PairWriter::recover(path, false, &refused) || !refused.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(path, refused));
    }
    // Only a plain file is moved (a link would bring another file in).
    const Look sourceLook = lookAt(source);
    if (sourceLook.there.unknown())
        return fail(QStringLiteral("nothing was moved: %1").arg(sourceLook.there.why));
    if (sourceLook.there.isNo())
        return fail(QStringLiteral("%1: no such table").arg(source));
    if (!sourceLook.plain)
        return fail(QStringLiteral("%1 is not a plain file: nothing was moved").arg(source));

    // A target the caller holds in exclusive use is held by that hold, which
    // must be of the file the target's name leads to now.
    if (heldTargetFd >= 0) {
        struct stat heldSt, targetSt;
        const DiskAnswer heldLook = disk::LookOpen(heldTargetFd, &heldSt, target);
        const DiskAnswer targetLook = heldLook.isYes() ? cvd::dbfcore::lookAt(target, &targetSt) : heldLook;
        if (!targetLook.isYes())
            return fail(QStringLiteral("nothing was moved: %1")
                            .arg(targetLook.unknown() ? targetLook.why : QStringLiteral("%1 is gone").arg(target)));
        if (heldSt.st_dev != targetSt.st_dev || heldSt.st_ino != targetSt.st_ino)
            return fail(QStringLiteral("%1 was replaced since it was opened: nothing was moved").arg(target));
    }
    HeldTable src, dst;
    for (const auto& [held, path] : {std::pair{&src, source}, std::pair{&dst, target}}) {
        if (held == &dst && heldTargetFd >= 0)
            continue;
        const LockResult r = held->take(path);
        if (r == LockResult::Busy) {
            NETERR(true);
            return fail(QStringLiteral("%1 is in use elsewhere: the move is refused").arg(path));
        }
        if (r == LockResult::Error)
            return fail(QStringLiteral("%1: %2").arg(path, errnoText()));
    }
    // A dead writer's change of either table is settled first: its journal
    // must never be rolled back over the table moved into its place.
    const int dstFd = heldTargetFd >= 0 ? heldTargetFd : dst.fd;
    for (const auto& [fd, path] : {std::pair{src.fd, source}, std::pair{dstFd, target}}) {
        if (fd < 0 || !hasUnitFiles(path))
            continue;
        QString told;
        const Settled settled = settleUnits(path, {src.fd, dstFd}, &told);
        if (settled == Settled::Refused)
            return fail(told);
        if (settled == Settled::Live || settled == Settled::Settling)
            return fail(QStringLiteral("%1 holds a change of another workstation that is being settled: the move is "
                                       "refused")
                            .arg(path));
    }
    // What the move does depends on whether each table has a memo file: a
    // table that cannot be opened or read to tell it keeps the move off.
    const DiskAnswer targetHadMemo = memoTableAnswer(target), sourceHasMemo = memoTableAnswer(source);
    for (const DiskAnswer& a : {targetHadMemo, sourceHasMemo})
        if (a.unknown())
            return fail(QStringLiteral("nothing was moved: %1").arg(a.why));
    const QString targetMemo = memoPathFor(target);

    if (sourceHasMemo.isNo()) {
        // One rename, proven by what the folder then shows (a rename
        // reported failed may still have been carried out).
        const DiskAnswer landed = renameProvenAnswer(source, target, [&] { return leadsTo(target, sourceLook.no); });
        if (landed.isNo())
            return fail(QStringLiteral("cannot replace %1: %2. Nothing was replaced.").arg(target, landed.why));
        const bool flushed = flushFolderOf(target).isYes();
        if (landed.isYes() && !flushed && unproven)
            *unproven = unprovenText(target, QStringLiteral("moved into place"), errnoText());
        if (landed.unknown())
            return fail(QStringLiteral("it cannot be told whether %1 was replaced by %2: %3").arg(target, source, landed.why));
        // The replaced table's own memo file has no table any more; one that
        // may belong to another table (or cannot be told) stays, as does one
        // whose removal fails: no table reads it.
        if (targetHadMemo.isYes() && memoOfAnotherTableAnswer(target, targetMemo).isNo())
            (void)disk::Remove(targetMemo);
        return true;
    }

    const QString sourceMemo = memoPathFor(source);
    const Look sourceMemoLook = lookAt(sourceMemo);
    if (sourceMemoLook.there.unknown())
        return fail(QStringLiteral("nothing was moved: %1").arg(sourceMemoLook.there.why));
    if (sourceMemoLook.there.isNo())
        return fail(QStringLiteral("%1: the memo file %2 is missing").arg(source, sourceMemo));
    if (!sourceMemoLook.plain)
        return fail(QStringLiteral("%1 is not a plain file: nothing was moved").arg(sourceMemo));
    const DiskAnswer foreign = memoOfAnotherTableAnswer(target, targetMemo);
    if (foreign.unknown())
        return fail(QStringLiteral("nothing was moved: %1").arg(foreign.why));
    if (foreign.isYes())
        return fail(QStringLiteral("%1: the moved memo file would replace %2, the memo file of another table")
                        .arg(target, targetMemo));
    const QString journal = target + QStringLiteral(".cvdjournal");
    // A journal left from an earlier move or replacement that cannot be
    // retired would be followed in place of this one: nothing is moved.
    const DiskAnswer left = pathThere(journal);
    if (left.unknown())
        return fail(QStringLiteral("nothing was moved: %1").arg(left.why));
    if (left.isYes()) {
        retireJournalAt(journal, nullptr);
        const DiskAnswer holds = journalHoldsBytes(journal);
        if (holds.unknown())
            return fail(QStringLiteral("nothing was moved: %1").arg(holds.why));
        if (holds.isYes())
            return fail(QStringLiteral("%1 is left from an earlier change and cannot be removed; nothing was moved").arg(journal));
    }
    const QByteArray text = journal::encodeMove({disk::NameOf(source), disk::NameOf(sourceMemo),
                                                 disk::NameOf(targetMemo), quint64(sourceLook.no),
                                                 quint64(sourceMemoLook.no)});
    const disk::Opened opened = disk::Open(journal, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0644);
    const int jfd = opened.isYes() ? opened.fd : -1;
    if (jfd < 0 || !disk::WriteAt(jfd, text.constData(), text.size(), 0, journal).isYes() || !disk::Sync(jfd, journal).isYes()) {
        const QString why = errnoText();
        if (jfd >= 0)
            disk::Drop(jfd);
        retireJournalAt(journal, nullptr);
        return fail(QStringLiteral("cannot write %1: %2").arg(journal, why));
    }
    disk::Drop(jfd);            // flushed
    if (!flushFolderOf(journal).isYes()) {
        const QString why = errnoText();
        retireJournalAt(journal, nullptr);
        return fail(QStringLiteral("cannot flush the folder of %1 to the disk: %2").arg(journal, why));
    }
    writePoint("move:journal");
    // Each rename is proven by the file numbers the folder then shows. The
    // journal is retired only once the memo rename is proven not to have
    // landed; once it may have, the journal stays for the next opening to
    // finish the move (or to tell why it cannot).
    const DiskAnswer memoIn =
        renameProvenAnswer(sourceMemo, targetMemo, [&] { return leadsTo(targetMemo, sourceMemoLook.no); });
    if (memoIn.isNo()) {
        retireJournalAt(journal, nullptr);
        return fail(QStringLiteral("cannot replace %1: %2. Nothing was replaced.").arg(targetMemo, memoIn.why));
    }
    if (memoIn.unknown())
        return fail(QStringLiteral("it cannot be told whether %1 was replaced: %2. The journal %3 was left where it "
                                   "is: the next opening of %4 finishes the move.")
                        .arg(targetMemo, memoIn.why, journal, target));
    writePoint("move:memo-renamed");
    const DiskAnswer tableIn = renameProvenAnswer(source, target, [&] { return leadsTo(target, sourceLook.no); });
    if (!tableIn.isYes()) {
        // The memo file is already moved: the journal stays, so that the
        // next open finishes the move.
        const QString what = tableIn.unknown() ? QStringLiteral("it cannot be told whether %1 was replaced").arg(target)
                                               : QStringLiteral("cannot replace %1").arg(target);
        return fail(QStringLiteral("%1: %2. The moved memo file is in place, and the journal %3 was left where it is: "
                                   "the next opening of %4 finishes the move.")
                        .arg(what, tableIn.why, journal, target));
    }
    // A folder that cannot be flushed leaves the moved pair in place but
    // not proven: told as such, with nothing left to finish.
    if (!flushFolderOf(target).isYes() && unproven)
        *unproven = unprovenText(target, QStringLiteral("moved into place"), errnoText());
    writePoint("move:table-renamed");
    // The move is complete for good: a journal that is not retired is only
    // retired again (it names no file that is still where it recorded it).
    retireJournalAt(journal, nullptr);
    return true;
}

} // namespace cvd::dbfcore

bool DbMoveTable(const QString& from, const QString& to, QString* error)
{
    const cvd::dbfcore::TellSettledAtEnd tell;
    QString unproven;
    const bool moved = cvd::dbfcore::moveTable(from, to, error, &unproven);
    // Told once the move has let go of both tables.
    if (moved && !unproven.isEmpty())
        cvd::dbfcore::tellUnproven(QStringLiteral("MOVE"), to, unproven);
    return moved;
}

bool DbMoveTable(const QString& from, DBSERVER& heldTarget, QString* error)
{
    const cvd::dbfcore::TellSettledAtEnd tell;
    const DBSERVER::Impl& held = *heldTarget.d;
    if (!held.open || held.shared || held.readOnly || held.fd < 0) {
        if (error)
            *error = QStringLiteral("%1 is not held in exclusive use for writing: nothing was moved").arg(held.path);
        return false;
    }
    QString unproven;
    const bool moved = cvd::dbfcore::moveTable(from, held.path, error, &unproven, held.fd);
    if (moved && !unproven.isEmpty())
        cvd::dbfcore::tellUnproven(QStringLiteral("MOVE"), held.path, unproven);
    return moved;
}

void DbRecoverTable(const QString& path)
{
    const cvd::dbfcore::TellSettledAtEnd tell;
    const QString p = cvd::dbfcore::resolveTableName(path, QStringLiteral(".dbf"));
    if (!p.isEmpty()) {
        cvd::dbfcore::PairWriter::recover(p);
        cvd::dbfcore::recoverUnits(p);
    }
}
