// DBSERVER: writing the current record back, appends (gathered in memory and
// written in large blocks before the header counts them; in shared use under
// the append lock until another operation), the header's count and date,
// and COMMIT.

#include "platform/dbf/dbserver_p.h"
#include "platform/dbf/testhook_p.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace cvd::dbfcore;

void DBSERVER::Impl::writeDateOnly()
{
    // The date alone is not worth a wait: it goes with the next write.
    if (shared && !writerHeld && !unit)
        return;
    char h[32];
    std::memcpy(h, headerBytes.constData(), 32);
    putCountAndDate(h, count);
    if (std::memcmp(h + 1, headerBytes.constData() + 1, 3) != 0) {
        tableUnsynced = true;
        if (disk::WriteAt(fd, h + 1, 3, 1, path).isYes())
            std::memcpy(headerBytes.data() + 1, h + 1, 3);
    }
    dateDirty = false;
}

bool DBSERVER::Impl::writeHeaderCount()
{
    // The records counted are in the file, and a shared writer counts them
    // under the append lock. A size that cannot be read counts nothing: the
    // appended records are dropped and the failure told.
    const disk::Sized sized = disk::SizeOf(fd, path);
    if (!sized.isYes()) {
        dropUncounted(countInFile());
        headerDirty = false;
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"),
                         QStringLiteral("%1; the records appended were not counted").arg(sized.why));
    }
    const qint64 size = sized.size;
    if (!DBF_INVARIANT(qint64(hdr.headerLen) + qint64(count) * hdr.recordLen <= size,
                       "the count of records the file holds"))
        return refuseBroken("the count of records the file holds", QStringLiteral("DBSERVER:APPEND"));
    if (!DBF_INVARIANT(!shared || appendLockOwned || flocked, "the append lock held by a shared writer"))
        return refuseBroken("the append lock held by a shared writer", QStringLiteral("DBSERVER:APPEND"));
    if (!holdWriter()) {
        const QString why = lastError;
        dropUncounted(countInFile());
        headerDirty = false;
        return failHold(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), why);
    }
    char h[32];
    std::memcpy(h, headerBytes.constData(), 32);
    putCountAndDate(h, count);
    tableUnsynced = true;
    if (!disk::WriteAt(fd, h + 1, 7, 1, path).isYes()) {
        // Records the header could not count are no records: a later
        // write of the header does not bring them back.
        const QString text = QStringLiteral("%1: cannot write the header: %2").arg(path, errnoText());
        dropUncounted(countInFile());
        headerDirty = false;
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), text);
    }
    std::memcpy(headerBytes.data() + 1, h + 1, 7);
    headerDirty = false;
    dateDirty = false;
    return true;
}

bool DBSERVER::Impl::flush()
{
    if (!dirty || !open)
        return true;
    if (recNew) {
        if (order)
            updateOrderFor();
        // Appended records gather in memory and go out in large writes,
        // always before the header counts them (they stay beyond the
        // count, unseen by others, until the batch ends).
        dirty = false;
        recNew = false;
        if (order)
            orig = rec;
        const quint32 buffered = quint32(appendBuf.size() / hdr.recordLen);
        if (buffered > 0 && appendFirst + buffered != recno && !writeAppends())
            return false;
        if (appendBuf.isEmpty())
            appendFirst = recno;
        appendBuf.append(rec);
        if (appendBuf.size() >= (256 << 10))
            return writeAppends();
        return true;
    }
    // Written under the writer lock; a dead writer's unit settled first may
    // have taken the record away again (one it appended). A write that
    // gives up writes nothing, then or later: the change is dropped, the
    // record read again as the file holds it (the order follows it), and
    // the failure told here once; no later sync writes it.
    if (!holdWriter()) {
        const QString why = lastError;
        dirty = false;
        rereadLocked();
        return failHold(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:COMMIT"), why);
    }
    if (recno > count && !refreshCount()) {
        // Not known to be in the table: nothing is written over what may
        // be another workstation's record.
        const QString why = lastError;
        dirty = false;
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:COMMIT"),
                         QStringLiteral("%1; record %2 was not written").arg(why).arg(recno));
    }
    if (recno > count) {
        goEof(false);
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:COMMIT"),
                         QStringLiteral("%1: record %2 is no longer in the table (a change another workstation left "
                                        "unfinished was undone); it was not written")
                             .arg(path)
                             .arg(recno));
    }
    if (!DBF_INVARIANT(recno >= 1 && recno <= count, "a record number within the count"))
        return refuseBroken("a record number within the count", QStringLiteral("DBSERVER:COMMIT"));
    if (order)
        updateOrderFor();
    tableUnsynced = true;
    const bool ok = disk::WriteAt(fd, rec.constData(), rec.size(), recOffset(recno), path).isYes();
    dirty = false;
    if (order)
        orig = rec;
    if (!ok) {
        // Given up: the change is dropped (no later sync writes it), and
        // the record is read again as the file holds it, past the records
        // read ahead (the order follows it). Under a unit the unit can no
        // longer commit.
        const QString text = QStringLiteral("%1: cannot write record %2: %3").arg(path).arg(recno).arg(errnoText());
        cacheCount = 0;
        map.forget();
        rereadLocked();
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:COMMIT"), text);
    }
    cacheWrote(recno);
    dateDirty = true;
    return true;
}

// Writes the gathered appended records (with the end-of-file mark when
// the last of them is the last record).
bool DBSERVER::Impl::writeAppends()
{
    if (appendBuf.isEmpty())
        return true;
    const quint32 n = quint32(appendBuf.size() / hdr.recordLen);
    if (!DBF_INVARIANT(appendFirst >= 1 && appendFirst + n - 1 <= count, "appended record numbers within the count")) {
        appendBuf.resize(0);
        return refuseBroken("appended record numbers within the count", QStringLiteral("DBSERVER:APPEND"));
    }
    if (!DBF_INVARIANT(!shared || appendLockOwned || flocked, "the append lock held by a shared writer")) {
        appendBuf.resize(0);
        return refuseBroken("the append lock held by a shared writer", QStringLiteral("DBSERVER:APPEND"));
    }
    if (!holdWriter()) {
        // Nor can the records written before them be counted.
        const QString why = lastError;
        dropUncounted(countInFile());
        headerDirty = false;
        return failHold(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), why);
    }
    cacheCount = 0;
    if (appendFirst + n - 1 == count)
        appendBuf.append('\x1A');
    tableUnsynced = true;
    const bool ok = disk::WriteAt(fd, appendBuf.constData(), appendBuf.size(), recOffset(appendFirst), path).isYes();
    const quint32 first = appendFirst;
    appendBuf.resize(0);
    if (!ok) {
        const QString text = QStringLiteral("%1: cannot write records %2 to %3: %4")
                                 .arg(path).arg(first).arg(first + n - 1).arg(errnoText());
        dropUncounted(first - 1);
        return failWrite(QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), text);
    }
    for (quint32 i = 0; i < n; ++i)
        writePoint("append:record-written");
    return true;
}

// The record count the file's header holds now.
// One that cannot be read is taken from the header as this object read or
// wrote it last, and the header is marked unread: no count is taken from the
// file, nor anything appended after it, until a read of it succeeds.
quint32 DBSERVER::Impl::countInFile()
{
    char b[4];
    if (disk::ReadExactly(fd, b, 4, 4, path).isYes())
        return le32(b);
    headerUnread = true;
    return le32(headerBytes.constData() + 4);
}

// Appended records that could not be written (or counted) are no records:
// the count goes back to the first `keep`, the order forgets the others, a
// current record among them is gone, and nothing pending writes them later.
void DBSERVER::Impl::dropUncounted(quint32 keep)
{
    appendBuf.resize(0);
    if (keep < count) {
        if (order && !order->stale) {
            order->entries.removeIf([keep](const cvd::ntx::Entry& e) { return e.recno > keep; });
            order->dirty = true;
        }
        count = keep;
    }
    // (A current record not yet gathered is its writer's to drop.)
    if (!recNew && !eof && recno > count)
        goEof(false);
    headerDirty = le32(headerBytes.constData() + 4) != count;
}

// Ends what is pending: the current record, an append batch, the header.
bool DBSERVER::Impl::sync()
{
    if (!open)
        return false;
    bool ok = flush();
    ok = writeAppends() && ok;
    if (headerDirty)
        ok = writeHeaderCount() && ok;
    else if (dateDirty && !readOnly)
        writeDateOnly();
    // Records appended under a unit keep the append lock until the unit
    // ends (DBUNIT::COMMIT, ROLLBACK): nobody appends behind records a
    // roll-back would cut off, and a reader holding off appends waits.
    if (appendLockOwned && !unit) {
        unlockRegion(fd, kLockBase, 1);
        appendLockOwned = false;
    }
    appendBatch = false;
    letWriterGo();
    return ok;
}

bool DBSERVER::Impl::holdAppendLock(int waitMs)
{
    if (!shared || flocked || appendLockOwned)
        return true;
    // Readers that waited for the append lock go first, unless this object
    // holds what they may be waiting for: the lock shared (its own
    // HOLDAPPENDS), or the writer lock (a unit's append, under way).
    const bool takesTurn = !appendsHeldOff && !writerHeld && !writersHeldOff;
    KeptOut kept;
    const LockResult lr = takeWhole(fd, path, kAppendSide, waitMs, takesTurn, &kept);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return refuse(lr == LockResult::Busy
                          ? keptOutText(path, kAppendSide, false, kept)
                          : QStringLiteral("%1: cannot lock the table for appending: %2").arg(fileName(), errnoText()));
    }
    // A hold of the appends of this object's own is now the append lock,
    // which goes at the end of the append.
    appendLockOwned = true;
    appendsHeldOff = false;
    return true;
}

void DBSERVER::Impl::letAppendLockGo()
{
    if (!appendLockOwned)
        return;
    unlockRegion(fd, kLockBase, 1);
    appendLockOwned = false;
}

bool DBSERVER::Impl::holdAppendsThenWriters(const QList<Impl*>& appending, const QList<Impl*>& writers,
                                            QString* lastError)
{
    // Whoever holds a writer lock may be waiting for an append lock (a unit
    // that changes records and appends to one of its tables): the writer
    // locks are only tried while the append locks are held; when one is
    // busy, the append locks go and it is waited for holding none of them.
    // Once the writer locks are had, the append locks are tried once each
    // under them (never waited for: a writer lock goes before an append
    // lock is waited for), so that the writer keeps the turn it waited for;
    // one that is busy lets everything go, and all is taken again in order.
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::min(kAppendWaitMs, *LockWaitBoundMs()));
    auto left = [&]() {
        return int(std::max<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count()));
    };
    // Several tables' append locks in one order for every writer: by the
    // files' numbers, as the writer locks (holdWriters).
    QList<QPair<quint64, Impl*>> ordered;
    // (One table alone needs no order.) A file whose number cannot be
    // asked has no place in the order: nothing is locked, and the cause is
    // told.
    for (Impl* m : appending) {
        struct stat st {};
        if (appending.size() > 1) {
            const DiskAnswer looked = disk::LookOpen(m->fd, &st, m->path);
            if (!looked.isYes()) {
                *lastError = QStringLiteral("%1: %2").arg(m->path, disk::CauseOf(looked.error));
                return false;
            }
        }
        ordered.append({quint64(st.st_ino), m});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A try refused on the way (a lock busy, let go, then waited for) says
    // why on its table and in *lastError; a hold that then has every lock
    // leaves none of those words behind: each table, and *lastError, say
    // again what they said before it.
    const QString callersBefore = *lastError;
    QList<QPair<Impl*, QString>> tablesBefore;
    for (Impl* m : appending + writers)
        if (std::none_of(tablesBefore.cbegin(), tablesBefore.cend(), [m](const auto& b) { return b.first == m; }))
            tablesBefore.append({m, m->lastError});
    auto held = [&]() {
        for (const auto& [m, before] : std::as_const(tablesBefore))
            m->lastError = before;
        *lastError = callersBefore;
        return true;
    };
    QList<Impl*> taken;
    auto letAppendsGo = [&]() {
        for (Impl* m : std::as_const(taken))
            m->letAppendLockGo();
        taken.clear();
    };
    // The append locks in order, each waited for, or tried once (`wait`
    // false); false, with those taken let go, when one could not be had.
    auto takeAppends = [&](bool wait) {
        for (const auto& [ino, m] : std::as_const(ordered)) {
            if (!m->shared || m->flocked || m->appendLockOwned)
                continue;
            if (!m->holdAppendLock(wait ? std::max(1, left()) : 0)) {
                *lastError = m->lastError;
                letAppendsGo();
                return false;
            }
            taken << m;
        }
        return true;
    };
    if (!takeAppends(true))
        return false;
    for (;;) {
        NETERR(false);
        if (holdWriters(writers, lastError, 0))
            return held();
        letAppendsGo();
        // Refused (not busy), or busy past the wait: told as holdWriters tells it.
        if (!NETERR() || left() == 0 || !holdWriters(writers, lastError, left()))
            return false;
        NETERR(false);
        if (takeAppends(false))
            return held();
        for (Impl* m : writers)
            m->letWriterGo();
        // Refused, or busy with no time left: told as holdAppendLock tells it.
        if (!NETERR() || left() == 0 || !takeAppends(true))
            return false;
    }
}

// ---------------------------------------------------------------------------

bool DBSERVER::APPEND()
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (!d->flush() || !d->exclusiveWriteAllowed())
        return false;
    if (!d->appendBatch) {
        if (d->shared) {
            // The order of a table's locks, the same on every path: the
            // append lock, then record locks, then the writer lock. A reader
            // holding off appends locks records after the append lock, a
            // change of records takes the writer lock after its records'
            // locks, and an append (here, and a unit that appends: DBUNIT)
            // waits for the append lock holding no writer lock; so no ring
            // of workstations waits on each other. The writer lock settles
            // a dead writer's unit before anything is counted.
            // (Under a unit its writer lock is held already: one that
            // changes records of this table too takes the append lock at
            // its first append, and an appender holding the append lock
            // lets it go while the writer lock is busy.)
            if (d->unit ? !d->holdAppendLock() : !Impl::holdAppendsThenWriters({d.get()}, {d.get()}, &d->lastError))
                return false;
            // Under the append lock: the true count. One that cannot be
            // read may be behind records another workstation appended: the
            // append is refused, nothing written, and the cause told. (A
            // unit's append lock stays until the unit ends, as for its
            // other appends.)
            if (!d->refreshCount()) {
                const QString why = d->lastError;
                if (!d->unit) {
                    d->letAppendLockGo();
                    d->letWriterGo();
                }
                return d->failWrite(QStringLiteral("APPEND"), QStringLiteral("DBSERVER:APPEND"),
                                    QStringLiteral("%1; no record was appended").arg(why));
            }
        }
        d->appendBatch = true;
    }
    if (d->count == 0xFFFFFFFFu)
        return d->refuse(QStringLiteral("%1 is full").arg(d->fileName()));
    const qint64 end = qint64(d->hdr.headerLen) + qint64(d->count + 1) * d->hdr.recordLen;
    if (end > (qint64(1) << 40))
        return d->refuse(QStringLiteral("%1 is full").arg(d->fileName()));
    d->count += 1;
    d->recno = d->count;
    if (d->rec.size() != d->blank.size())
        d->rec.resize(d->blank.size());
    std::memcpy(d->rec.data(), d->blank.constData(), d->blank.size());
    if (d->order)
        d->orig = d->blank;
    d->dirty = true;
    d->recNew = true;
    d->headerDirty = true;
    d->eof = d->bof = false;
    d->ordPos = -1;
    if (d->order) {
        if (d->order->unique) {
            d->order->stale = true;
            d->order->dirty = true;
        } else if (!d->order->stale) {
            const QByteArray key = d->evalKey(*d->order->expr, d->blank.constData());
            const int pos = d->lowerBound(key, d->recno);
            d->order->entries.insert(pos, cvd::ntx::Entry{key, d->recno});
            d->order->dirty = true;
            d->ordPos = pos;
        }
    }
    NETERR(false);
    return true;
}

bool DBSERVER::COMMIT()
{
    if (!d->open)
        return false;
    bool ok = d->sync();
    ok = d->saveOrder(QStringLiteral("DBSERVER:COMMIT")) && ok;
    if (!d->readOnly) {
        // The message names the file whose flush failed. A file nothing was
        // written to since its last flush (a change done under a journal is
        // on the disk already) is not flushed again. What was written before
        // the flush has no journal to be put back from and stands for every
        // reader of the table: the message says so, never that it was not
        // written. A caller that must put a change back when its flush fails
        // writes it with PUTRECORD(S) or under a DBUNIT.
        const bool tableFailed = d->tableUnsynced && !disk::SyncData(d->fd, d->path).isYes();
        if (!tableFailed)
            d->tableUnsynced = false;
        const bool memoFailed =
            !tableFailed && d->memoUnsynced && d->mfd >= 0 && !disk::SyncData(d->mfd, d->memoPath).isYes();
        if (!tableFailed && !memoFailed)
            d->memoUnsynced = false;
        if (tableFailed || memoFailed) {
            const QString& file = tableFailed ? d->path : d->memoPath;
            ok = d->failRaise(EG_WRITE, 1011, QStringLiteral("COMMIT"), QStringLiteral("DBSERVER:COMMIT"), file,
                              QStringLiteral("%1: cannot flush to the disk: %2. What was written to it stands, but "
                                             "is not proven to be on the disk")
                                  .arg(file, errnoText()));
        }
    }
    return ok;
}
