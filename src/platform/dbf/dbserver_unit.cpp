// DBSERVER and DBUNIT: a change of several records as one unit. The
// before-images of a table's records, the roll-back of a dead writer's unit
// before a lock or a write, record locks for readers and writers of a unit,
// the hold of a table's appends for a reader, and the unit itself over one
// or more tables (the journal: dbfcore_unit.cpp).

#include "platform/dbf/dbserver_p.h"

#include <chrono>
#include <thread>
#include <unistd.h>

using namespace cvd::dbfcore;

QList<UnitImage> DBSERVER::Impl::beforeImages(const QList<int>& recnos, QString* why)
{
    refreshCount();
    UnitImage table;
    table.path = path;
    table.fd = fd;
    table.oldSize = fileSizeOf(fd);
    QByteArray header(kFileHeaderSize, '\0');
    if (table.oldSize < kFileHeaderSize || !preadAll(fd, header.data(), header.size(), 0)) {
        *why = QStringLiteral("%1: cannot read: %2").arg(path, errnoText());
        return {};
    }
    table.ranges.append({0, header});
    for (int r : recnos) {
        if (r < 1 || qint64(recOffset(quint32(r))) + hdr.recordLen > table.oldSize)
            continue;
        QByteArray bytes(hdr.recordLen, '\0');
        if (!preadAll(fd, bytes.data(), bytes.size(), recOffset(quint32(r)))) {
            *why = QStringLiteral("%1: cannot read record %2: %3").arg(path).arg(r).arg(errnoText());
            return {};
        }
        table.ranges.append({qint64(recOffset(quint32(r))), bytes});
    }
    // The bytes after the last record (the end mark), which an append
    // overwrites: after the records in the file, not counting a record
    // appended in memory (the current one, PUTRECORD after APPEND).
    const quint32 inFile = recNew && count > 0 ? count - 1 : count;
    const qint64 end = qint64(hdr.headerLen) + qint64(inFile) * hdr.recordLen;
    if (end >= kFileHeaderSize && end < table.oldSize) {
        QByteArray tail(int(std::min<qint64>(table.oldSize - end, kMemoBlock)), '\0');
        if (preadAll(fd, tail.data(), tail.size(), end))
            table.ranges.append({end, tail});
    }
    QList<UnitImage> out{table};
    if (mfd >= 0) {
        UnitImage memo;
        memo.path = memoPath;
        memo.fd = mfd;
        memo.memo = true;
        memo.oldSize = fileSizeOf(mfd);
        QByteArray head(int(std::clamp<qint64>(memo.oldSize, 0, kMemoBlock)), '\0');
        if (memo.oldSize < 0 || (!head.isEmpty() && !preadAll(mfd, head.data(), head.size(), 0))) {
            *why = QStringLiteral("%1: cannot read: %2").arg(memoPath, errnoText());
            return {};
        }
        memo.ranges.append({0, head});
        out.append(memo);
    }
    return out;
}

void DBSERVER::Impl::settleUnits()
{
    if (!open || !shared || unit)
        return;
    if (recoverUnits(path)) {
        cacheCount = 0;
        map.forget();
        refreshCount();
    }
}

void DBSERVER::Impl::afterRollBack()
{
    appendBuf.clear();
    if (appendLockOwned)
        unlockRegion(fd, kLockBase, 1);
    appendLockOwned = false;
    appendBatch = false;
    headerDirty = false;
    dateDirty = false;
    cacheCount = 0;
    map.forget();
    if (preadAll(fd, headerBytes.data(), kFileHeaderSize, 0))
        count = le32(headerBytes.constData() + 4);
    if (order && order->expr) {
        order->entries = buildEntries(*order->expr, order->unique);
        order->dirty = true;
    }
    if (!eof && recno >= 1 && recno <= count)
        loadRecord(recno);
    else
        goEof(false);
}

bool DBSERVER::LOCKRECORDS(const QList<int>& recnos, bool shared, int waitMs, int* busy)
{
    if (!d->open)
        return false;
    d->sync();
    if (!d->shared) {
        d->settleUnits();
        return true;
    }
    QList<int> taken;
    for (int r : recnos) {
        if (r < 1 || d->locks.contains(r) || taken.contains(r) || d->flocked)
            continue;
        const LockResult lr = lockRegionWaitTold(d->fd, d->path, !shared, kLockBase + r, 1, waitMs);
        if (lr != LockResult::Ok) {
            for (int t : std::as_const(taken))
                unlockRegion(d->fd, kLockBase + t, 1);
            if (lr == LockResult::Busy) {
                NETERR(true);
                if (busy)
                    *busy = r;
            }
            return d->refuse(lr == LockResult::Busy
                                 ? QStringLiteral("%1: record %2 is locked by another workstation").arg(d->fileName()).arg(r)
                                 : QStringLiteral("%1: cannot lock record %2: %3").arg(d->fileName()).arg(r).arg(errnoText()));
        }
        taken.append(r);
    }
    d->locks.append(taken);
    d->settleUnits();
    if (!d->eof && d->locks.contains(int(d->recno)))
        d->rereadLocked();
    return true;
}

bool DBSERVER::HOLDAPPENDS(int waitMs)
{
    if (!d->open)
        return false;
    d->sync();
    // A unit's own appends hold the lock already, exclusive: kept so.
    if (d->shared && !d->flocked && !d->appendLockOwned) {
        const LockResult lr = lockRegionWaitTold(d->fd, d->path, false, kLockBase, 1, waitMs);
        if (lr != LockResult::Ok) {
            if (lr == LockResult::Busy)
                NETERR(true);
            return d->refuse(lr == LockResult::Busy
                                 ? QStringLiteral("%1: the table is locked for appending elsewhere").arg(d->fileName())
                                 : QStringLiteral("%1: cannot lock the table's appends: %2").arg(d->fileName(), errnoText()));
        }
    }
    d->settleUnits();
    d->refreshCount();
    return true;
}

// ---------------------------------------------------------------------------

struct DBUNIT::Impl {
    UnitJournal journal;
    QList<DBSERVER*> tables;
    QString lastError;
    bool begun = false;

    void detach()
    {
        for (DBSERVER* t : std::as_const(tables))
            t->d->unit = nullptr;
        begun = false;
    }
};

DBUNIT::DBUNIT()
    : d(std::make_unique<Impl>())
{
}

DBUNIT::~DBUNIT()
{
    if (d->begun)
        ROLLBACK();
}

bool DBUNIT::BEGIN(const TABLERECORDS& tables)
{
    d->lastError.clear();
    QList<UnitImage> images;
    for (const auto& [table, recnos] : tables) {
        if (!table || !table->d->open || table->d->readOnly || table->d->unit) {
            d->lastError = QStringLiteral("a table of the change is not open for writing");
            return false;
        }
        DBSERVER::Impl& m = *table->d;
        m.settleUnits();
        if (!m.sync()) {
            d->lastError = m.lastError;
            return false;
        }
        QString why;
        const QList<UnitImage> these = m.beforeImages(recnos, &why);
        if (these.isEmpty()) {
            d->lastError = why;
            return false;
        }
        images.append(these);
    }
    if (!d->journal.begin(images, &d->lastError))
        return false;
    for (const auto& entry : tables) {
        entry.first->d->unit = &d->journal;
        d->tables.append(entry.first);
    }
    d->begun = true;
    return true;
}

bool DBUNIT::COMMIT()
{
    if (!d->begun)
        return false;
    // Records and appends go out (an append batch keeps its lock, so that
    // nobody appends behind records a roll-back would cut off), reach the
    // disk, and only then does the journal go.
    for (DBSERVER* t : std::as_const(d->tables)) {
        DBSERVER::Impl& m = *t->d;
        if (!m.flush() || !m.writeAppends() || (m.headerDirty && !m.writeHeaderCount())) {
            d->lastError = m.lastError;
            return false;
        }
    }
    if (!d->journal.finish(&d->lastError))
        return false;
    d->detach();
    bool ok = true;
    for (DBSERVER* t : std::as_const(d->tables))
        ok = t->COMMIT() && ok;
    return ok;
}

bool DBUNIT::ROLLBACK()
{
    if (!d->begun)
        return false;
    QStringList failed;
    const bool ok = d->journal.rollBack(&failed);
    for (DBSERVER* t : std::as_const(d->tables))
        t->d->afterRollBack();
    d->detach();
    if (!ok) {
        QStringList names;
        for (const QString& f : std::as_const(failed))
            names << QFileInfo(f).fileName();
        d->lastError = QStringLiteral("%1 could not be put back and may hold part of the change").arg(names.join(QStringLiteral(", ")));
    }
    return ok;
}

QString DBUNIT::LASTERROR() const
{
    return d->lastError;
}
