// DBSERVER: a change of records, all or nothing (PUTRECORDS; PUTRECORD is
// the same change of the current record alone). The change is written under
// a journal of the records' old bytes. Per record the memo texts go after
// the old end of the memo file and reach the disk first; the record follows
// in one write. A failure puts back the bytes the files held: the records written
// get their old bytes back (an appended record also the end of the table
// and the header's count), the memo file is cut to its old length with its
// old header, and the change is dropped. What could not be put back is
// kept in lastWrite for the caller (LASTWRITE).

#include "platform/dbf/dbserver_p.h"


#include <algorithm>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

// The length of a file and the bytes of one of its ranges before a change.
struct Before {
    qint64 size = -1;
    off_t at = 0;
    QByteArray bytes;
};

// A length or bytes that cannot be read leave size -1: nothing can be put
// back, and the change is refused before it writes.
Before Remember(int fd, off_t at, qint64 len)
{
    Before b;
    const disk::Sized size = disk::SizeOf(fd, QString());
    b.size = size.isYes() ? size.size : -1;
    b.at = at;
    const qint64 have = std::clamp<qint64>(b.size - qint64(at), 0, len);
    b.bytes.resize(have);
    if (have > 0 && !disk::ReadExactly(fd, b.bytes.data(), have, at, QString()).isYes())
        b.size = -1;
    return b;
}

// Puts the file back as it was; false when it could not be done.
bool PutBack(int fd, const Before& b)
{
    if (b.size < 0)
        return false;
    // A size that cannot be read is never taken for one that needs no cut:
    // the cut is made whatever the file's length.
    bool ok = true;
    const disk::Sized now = disk::SizeOf(fd, QString());
    if (!now.isYes() || now.size > b.size)
        ok = disk::Truncate(fd, b.size, QString()).isYes();
    if (!b.bytes.isEmpty())
        ok = disk::WriteAt(fd, b.bytes.constData(), b.bytes.size(), b.at, QString()).isYes() && ok;
    return disk::SyncData(fd, QString()).isYes() && ok;
}

// True when the file still has the length and the bytes it had.
bool Unchanged(int fd, const Before& b)
{
    // A length or bytes that cannot be read are never taken for unchanged.
    if (b.size < 0)
        return false;
    const disk::Sized size = disk::SizeOf(fd, QString());
    if (!size.isYes() || size.size != b.size)
        return false;
    QByteArray now(b.bytes.size(), '\0');
    return now.isEmpty() || (disk::ReadExactly(fd, now.data(), now.size(), b.at, QString()).isYes() && now == b.bytes);
}

// The refusal of a change whose memo file another workstation holds past
// the wait, or whose lock call failed (`cause`: the system's words).
QString MemoLockedText(const QString& memoPath, LockResult locked, const QString& cause)
{
    if (locked == LockResult::Busy)
        return QStringLiteral("%1 is locked by another workstation").arg(disk::NameOf(memoPath));
    return QStringLiteral("%1: cannot lock the memo file for writing: %2")
        .arg(disk::NameOf(memoPath), cause);
}

// A failure that could not be put back whole.
QString PartOfChangeText(const QString& path, const QString& why)
{
    return QStringLiteral("%1\n%2 may hold part of the change: it could not be put back as it was")
        .arg(why, disk::NameOf(path));
}

} // namespace

// Writes the current record (flushed to the disk when `durable`: a record
// written under a journal is flushed with the rest of the change, once); an
// appended record then gets the header's count. On failure the table is put
// back; *restored says whether that held (false: the record may be on the
// disk, half or whole).
bool DBSERVER::Impl::putRecordNow(QString* why, bool* restored, bool durable)
{
    if (restored)
        *restored = true;
    const bool appended = recNew;
    QByteArray out = rec;
    if (appended && recno == count)
        out.append('\x1A');
    if (!DBF_INVARIANT(recno >= 1 && recno <= count, "a record number within the count")) {
        *why = QStringLiteral("%1: internal check failed (a record number within the count); nothing was written").arg(path);
        return false;
    }
    const off_t at = recOffset(recno);
    const Before before = Remember(fd, at, out.size());
    if (before.size < 0) {
        *why = QStringLiteral("%1: cannot read record %2: %3").arg(path).arg(recno).arg(errnoText());
        return false;
    }
    auto fail = [&](const QString& text) {
        *why = text;
        raise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:PUTRECORD"), path, text);
        bool back = PutBack(fd, before);
        if (appended)
            back = disk::WriteAt(fd, headerBytes.constData() + 1, 7, 1, path).isYes() && disk::SyncData(fd, path).isYes() && back;
        if (restored)
            *restored = back;
        cacheCount = 0;
        map.forget();
        return false;
    };
    tableUnsynced = true;
    if (!disk::WriteAt(fd, out.constData(), out.size(), at, path).isYes() || (durable && !disk::SyncData(fd, path).isYes()))
        return fail(QStringLiteral("%1: cannot write record %2: %3").arg(path).arg(recno).arg(errnoText()));
    writePoint("putrecord:record-written");
    if (appended) {
        char h[32];
        std::memcpy(h, headerBytes.constData(), 32);
        putCountAndDate(h, count);
        if (!disk::WriteAt(fd, h + 1, 7, 1, path).isYes() || (durable && !disk::SyncData(fd, path).isYes()))
            return fail(QStringLiteral("%1: cannot write the header: %2").arg(path, errnoText()));
        std::memcpy(headerBytes.data() + 1, h + 1, 7);
        headerDirty = false;
        cacheCount = 0;
    } else {
        cacheWrote(recno);
        dateDirty = true;
    }
    if (order)
        updateOrderFor();
    orig = rec;
    dirty = false;
    recNew = false;
    return true;
}

// Drops the change of the current record: an appended record is taken back
// (the table stands at its end), any other is read again from the file.
void DBSERVER::Impl::dropChange()
{
    if (!recNew) {
        loadRecord(recno);
        return;
    }
    const quint32 gone = recno;
    if (order && !order->stale) {
        order->entries.removeIf([gone](const cvd::ntx::Entry& e) { return e.recno == gone; });
        order->dirty = true;
    }
    if (count == gone)
        count = gone - 1;
    const uchar* u = reinterpret_cast<const uchar*>(headerBytes.constData() + 4);
    const quint32 stored = quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
    headerDirty = count != stored;
    goEof(false);
    // A unit's append lock stays until the unit ends (sync).
    if (!headerDirty && appendBuf.isEmpty() && appendLockOwned && !unit) {
        unlockRegion(fd, kLockBase, 1);
        appendLockOwned = false;
        appendBatch = false;
    }
}

DBSERVER::WRITEOUTCOME DBSERVER::LASTWRITE() const
{
    return d->lastWrite;
}

bool DBSERVER::PUTRECORD(const FIELDVALUES& values)
{
    if (!d->open)
        return false;
    d->lastWrite = {};
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->eof)
        return d->refuse(QStringLiteral("%1: no current record to write").arg(d->fileName()));
    return d->putChanges({{int(d->recno), values}}, true, QStringLiteral("DBSERVER:PUTRECORD"));
}

bool DBSERVER::PUTRECORDS(const RECORDCHANGES& changes)
{
    if (!d->open)
        return false;
    d->lastWrite = {};
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    return d->putChanges(changes, false, QStringLiteral("DBSERVER:PUTRECORDS"));
}

bool DBSERVER::Impl::putChanges(const RECORDCHANGES& changes, bool current, const QString& func)
{
    Impl& m = *this;
    // Records appended before these go out first: only the change is at stake.
    if (m.recNew && !m.writeAppends()) {
        const QString why = m.lastError;
        m.dropChange();
        return m.refuse(why);
    }
    bool memoValues = false;
    for (const auto& change : changes) {
        for (const auto& v : change.second) {
            const int i = m.fieldIndex(v.first);
            memoValues = memoValues || (i >= 0 && m.hdr.fields.at(i).type == 'M');
        }
    }
    // The writer lock, held until the journal is gone (pinned past the
    // sync below), and taken before the memo file's lock, as a unit takes
    // it (DBUNIT), so that two writers never wait for each other's.
    if (!m.holdWriter()) {
        if (!m.eof)
            m.dropChange();
        return m.refuse(m.lastError);
    }
    struct Pin {
        Impl& m;
        explicit Pin(Impl& impl) : m(impl) { ++m.writerPins; }
        ~Pin()
        {
            --m.writerPins;
            m.letWriterGo();
        }
    } pin(m);
    // The journal of the change (unless a unit of the caller holds one):
    // on the disk before the first write, so that a writer killed part-way,
    // or a record whose put-back fails, leaves a change the next opener
    // rolls back.
    QString why;
    UnitJournal journal;
    if (!m.unit && !changes.isEmpty()) {
        QList<int> recnos;
        for (const auto& change : changes)
            recnos << change.first;
        // (The count is read again there: one that cannot be read refuses.)
        const QList<UnitImage> images = m.beforeImages(recnos, &why);
        if (images.isEmpty() || !journal.begin(images, &why)) {
            if (!m.eof)
                m.dropChange();
            return m.refuse(why);
        }
    }
    // Only a change with memo values touches the memo file (and holds its
    // lock in shared use): only then is the file put back after a failure.
    const bool lockMemo = memoValues && m.mfd >= 0 && m.shared;
    if (const LockResult locked = lockMemo ? lockRegionWaitTold(m.mfd, m.memoPath, true, kLockBase, 1, kAppendWaitMs)
                                           : LockResult::Ok;
        locked != LockResult::Ok) {
        const QString cause = locked == LockResult::Error ? errnoText() : QString();
        if (locked == LockResult::Busy)
            NETERR(true);
        m.lastWrite.UNDONEATNEXTOPEN = !journal.finish(nullptr);
        journal.release();
        if (!m.eof)
            m.dropChange();
        return m.refuse(MemoLockedText(m.memoPath, locked, cause));
    }
    const bool memoTouched = memoValues && m.mfd >= 0;
    // A change put back leaves the header's date of the last update as it was.
    const bool dateBefore = m.dateDirty;
    const Before memo = memoTouched ? Remember(m.mfd, 0, 4) : Before{};
    bool ok = !memoTouched || memo.size >= 0;
    if (!ok)
        why = QStringLiteral("%1: cannot read: %2").arg(m.memoPath, errnoText());
    // The records written so far, with the bytes they had.
    QList<QPair<quint32, QByteArray>> written;
    bool allBack = true;
    for (const auto& change : changes) {
        if (!ok)
            break;
        const int r = change.first;
        if (!current) {
            if (r >= 1 && quint32(r) > m.count && !m.refreshCount()) {
                ok = false;
                why = m.lastError;
                break;
            }
            if (r < 1 || quint32(r) > m.count || !m.loadRecord(quint32(r))) {
                ok = false;
                why = QStringLiteral("%1: no record %2").arg(m.path).arg(r);
                break;
            }
            m.ordPos = -1;
            m.eof = m.bof = false;
        }
        const QByteArray old = m.rec;
        // Only whether the write point is met hangs on these lengths.
        const auto memoSize = [&m] {
            const disk::Sized size = disk::SizeOf(m.mfd, m.memoPath);
            return size.isYes() ? size.size : -1;
        };
        const qint64 memoBefore = memoTouched ? memoSize() : -1;
        m.memoLockHeld = lockMemo;
        for (const auto& v : change.second) {
            ok = q->FIELDPUT(v.first, v.second);
            if (!ok) {
                why = m.lastError;
                break;
            }
        }
        m.memoLockHeld = false;
        // The memo texts and the records reach the disk together when the
        // change is done (the journal's end): until then a crash rolls the
        // records back, and no record names a text that is not there.
        if (ok && memoTouched && memoSize() != memoBefore)
            writePoint("putrecord:memo-written");
        bool restored = true;
        if (ok)
            ok = m.putRecordNow(&why, &restored, false);
        if (ok)
            written.append({quint32(r), old});
        else
            allBack = allBack && restored;
    }
    if (!ok) {
        // The records written go back to their old bytes, the last first.
        for (auto it = written.crbegin(); it != written.crend(); ++it) {
            QString again;
            if (!m.loadRecord(it->first)) {
                again = QStringLiteral("%1: cannot read record %2").arg(m.path).arg(it->first);
            } else {
                m.rec = it->second;
                m.dirty = true;
                if (m.putRecordNow(&again))
                    again.clear();
            }
            if (!again.isEmpty()) {
                allBack = false;
                m.raise(EG_WRITE, 1011, QStringLiteral("WRITE"), func, m.path,
                        QStringLiteral("%1: record %2 cannot be put back: %3").arg(m.path).arg(it->first).arg(again));
            }
        }
        if (allBack) {
            // The memo is cut back only under records that have their old
            // bytes. A memo file that cannot be is left with blocks no
            // record names.
            if (memoTouched && !PutBack(m.mfd, memo)) {
                const QString cause = errnoText();
                m.lastWrite.MEMOUNUSEDBLOCKS = !Unchanged(m.mfd, memo);
                if (m.lastWrite.MEMOUNUSEDBLOCKS)
                    m.raise(EG_WRITE, 1011, QStringLiteral("WRITE"), func, m.memoPath,
                            QStringLiteral("%1: cannot be cut back to its old end: %2").arg(m.memoPath, cause));
            }
            m.lastWrite.UNDONEATNEXTOPEN = !journal.finish(nullptr);
        } else {
            // Records that could not be put back may name the new memo
            // texts: the memo file keeps every block, and the journal stays
            // for the next opener to roll back.
            why = PartOfChangeText(m.path, why);
            m.lastWrite.RECORDSASTHEYWERE = false;
            m.lastWrite.MEMOUNUSEDBLOCKS = memoTouched && !Unchanged(m.mfd, memo);
            m.lastWrite.UNDONEATNEXTOPEN = journal.active();
        }
        journal.release();
        if (!m.eof)
            m.dropChange();
        m.dateDirty = dateBefore;
    }
    if (lockMemo)
        unlockRegion(m.mfd, kLockBase, 1);
    // A journal left behind keeps this object's writes off in exclusive
    // use too, until it goes.
    if (!ok) {
        m.unitStays = m.unitStays || hasUnitFiles(m.path);
        // A unit of the caller's that this change was part of is no longer
        // whole: its COMMIT refuses.
        if (m.unit && m.unitFailure.isEmpty())
            m.unitFailure = why;
        return m.refuse(why);
    }
    // The rest of a COMMIT: the end of an append batch, the header's date,
    // the index file.
    m.sync();
    m.saveOrder(func);
    const bool ownJournal = journal.active();
    if (!journal.finish(&why)) {
        // The records are written, but the journal still holds the change:
        // it is not done. It is put back here (or, when that fails, by the
        // next opener), and the caller is told so rather than that it saved.
        // Where whether it was saved cannot be told, nothing is put back:
        // the next opening keeps it or undoes it.
        QStringList failed;
        const bool undecided = journal.undecided();
        const bool back = journal.rollBack(&failed);
        m.afterRollBack();
        // The records are back: the texts no record names go too.
        if (back && memoTouched)
            PutBack(m.mfd, memo);
        m.lastWrite.RECORDSASTHEYWERE = back;
        m.lastWrite.MEMOUNUSEDBLOCKS = memoTouched && !undecided && !Unchanged(m.mfd, memo);
        m.lastWrite.UNDONEATNEXTOPEN = !back && !undecided;
        m.lastWrite.UNDECIDED = undecided;
        m.dateDirty = dateBefore;
        m.unitStays = m.unitStays || hasUnitFiles(m.path);
        return m.refuse(QStringLiteral("%1: the change could not be completed: %2").arg(m.path, why));
    }
    // Done: the journal's end flushed both files.
    if (ownJournal)
        m.tableUnsynced = m.memoUnsynced = false;
    NETERR(false);
    return true;
}
