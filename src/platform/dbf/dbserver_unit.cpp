// DBSERVER and DBUNIT: a change of several records as one unit. The waits
// of readers and writers for the append lock and the writer lock (their
// pending and turn bytes), the before-images of a table's records, the
// roll-back of a dead writer's unit before a lock or a write, record locks
// for readers and writers of a unit, the holds of a table's appends and
// writers for a reader, and the unit itself over one or more tables (the
// journal: dbfcore_unit.cpp).

#include "platform/dbf/dbserver_p.h"

#include "platform/dbf/testhook_p.h"

#include "platform/sys/sys.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

// Who holds the lock at `pos` elsewhere: F_WRLCK a writer, F_RDLCK readers
// only, F_UNLCK nobody (let go meanwhile), -1 when the lock cannot be asked.
int LockHolder(int fd, off_t pos)
{
    short kind = F_UNLCK;
    return disk::LockHeld(fd, true, pos, 1, QString(), &kind).unknown() ? -1 : kind;
}

// What the holders of the lock say of who keeps the wait out, kept in
// *kept. A lock nobody holds now was let go between the try and the
// question: `ifFree` keeps it out then (readers waiting their turn, a
// writer announced), or else what was seen before stands.
void NoteHolders(int fd, off_t pos, KeptOut* kept, std::optional<KeptOut::By> ifFree)
{
    const int holder = LockHolder(fd, pos);
    if (holder == -1) {
        if (kept->by == KeptOut::Unknown)
            kept->why = errnoText();
        return;
    }
    if (holder == F_UNLCK && !ifFree)
        return;
    kept->by = holder == F_WRLCK ? KeptOut::Writer : holder == F_RDLCK ? KeptOut::Readers : *ifFree;
    kept->why.clear();
}

QString WaitText(const QString& path)
{
    return QStringLiteral("Waiting for %1, locked by another workstation …").arg(disk::NameOf(path));
}

int Bounded(int waitMs)
{
    return std::max(0, std::min(waitMs, *LockWaitBoundMs()));
}

// One try of a reader: the lock shared, taken through its pending byte held
// shared for that moment (busy while a writer waits).
LockResult TryShared(int fd, const SharedLock& side)
{
    const LockResult p = lockRegion(fd, false, side.pending, 1);
    if (p != LockResult::Ok)
        return p;
    const LockResult r = lockRegion(fd, false, side.lock, 1);
    unlockRegion(fd, side.pending, 1);
    return r;
}

} // namespace

namespace cvd::dbfcore {

LockResult takeWhole(int fd, const QString& path, const SharedLock& side, int waitMs, bool takesTurn, KeptOut* kept)
{
    *kept = {};
    // Readers that waited their turn go first: the turn byte is looked at
    // (taken whole and let go at once), and while readers hold it the
    // writer neither announces itself nor takes the lock. Once announced it
    // has its turn, and looks no more.
    auto turnFree = [&]() {
        if (!takesTurn)
            return LockResult::Ok;
        const LockResult t = lockRegion(fd, true, side.turn, 1);
        if (t == LockResult::Ok)
            unlockRegion(fd, side.turn, 1);
        return t;
    };
    // Readers waiting their turn keep it out for whoever keeps them out:
    // the lock's holders, or the readers themselves once it is free.
    auto note = [&](bool atTurn) {
        NoteHolders(fd, side.lock, kept, atTurn ? std::optional(KeptOut::Readers) : std::nullopt);
    };
    LockResult r = turnFree();
    const bool atTurn = r == LockResult::Busy;
    if (r == LockResult::Ok)
        r = lockRegion(fd, true, side.lock, 1);
    if (r != LockResult::Busy)
        return r;
    note(atTurn);
    // A try that may not wait (a writer that holds other locks, which it
    // lets go before it waits) tells no wait.
    if (waitMs <= 0)
        return r;
    const BUSYWAIT told(WaitText(path));
    bool pending = false;
    r = waitForLock(
        [&] {
            if (!pending) {
                const LockResult t = turnFree();
                if (t != LockResult::Ok) {
                    if (t == LockResult::Busy)
                        note(true);
                    return t;
                }
                // Another waiting writer may hold it: taken once that one is through.
                const LockResult p = lockRegion(fd, true, side.pending, 1);
                if (p == LockResult::Error)
                    return p;
                pending = p == LockResult::Ok;
            }
            const LockResult tried = lockRegion(fd, true, side.lock, 1);
            if (tried == LockResult::Busy)
                note(false);
            return tried;
        },
        Bounded(waitMs));
    if (pending)
        unlockRegion(fd, side.pending, 1);
    return r;
}

LockResult takeShared(int fd, const QString& path, const SharedLock& side, int waitMs, KeptOut* kept)
{
    *kept = {};
    LockResult r = TryShared(fd, side);
    if (r != LockResult::Busy)
        return r;
    const BUSYWAIT told(WaitText(path));
    // Kept out by a writer that holds the lock, or by one announced (the
    // pending byte) while readers hold it or it is free.
    auto note = [&]() { NoteHolders(fd, side.lock, kept, KeptOut::Readers); };
    note();
    // The reader's turn: held from its first try that failed to its last,
    // so that a writer that has not begun lets it in first. Busy for the
    // moment a writer looks at it: taken at the next try.
    bool turn = false;
    r = waitForLock(
        [&] {
            if (!turn) {
                const LockResult t = lockRegion(fd, false, side.turn, 1);
                if (t == LockResult::Error)
                    return t;
                turn = t == LockResult::Ok;
            }
            const LockResult tried = TryShared(fd, side);
            if (tried == LockResult::Busy)
                note();
            return tried;
        },
        Bounded(waitMs));
    if (turn)
        unlockRegion(fd, side.turn, 1);
    return r;
}

QString keptOutText(const QString& table, const SharedLock& side, bool reader, const KeptOut& kept)
{
    const QString name = disk::NameOf(table);
    const QString after = reader ? QStringLiteral("; it stayed so past the wait, and nothing was read")
                                 : QStringLiteral("; it stayed so past the wait, and nothing was written");
    // Holders that could not be asked about (or were never seen): the lock
    // was held elsewhere, and no more is said.
    if (kept.by == KeptOut::Unknown)
        return (kept.why.isEmpty() ? QStringLiteral("%1 is locked by another workstation").arg(name)
                                   : QStringLiteral("%1 is locked by another workstation (whether it reads or writes "
                                                    "cannot be told: %2)")
                                         .arg(name, kept.why))
               + after;
    if (kept.by == KeptOut::Writer)
        return (side.appends ? QStringLiteral("%1 is being appended to at another workstation")
                             : QStringLiteral("%1 is being changed at another workstation"))
                   .arg(name)
               + after;
    if (reader)
        return (side.appends ? QStringLiteral("%1 is about to be appended to at another workstation, which waits for "
                                              "its turn and goes before new readers")
                             : QStringLiteral("%1 is about to be changed at another workstation, which waits for its "
                                              "turn and goes before new readers"))
                   .arg(name)
               + after;
    return (side.appends ? QStringLiteral("%1 is being read at another workstation, which holds off its appends while "
                                          "it reads")
                         : QStringLiteral("%1 is being read at another workstation, which holds off its writers while "
                                          "it reads"))
               .arg(name)
           + after;
}

} // namespace cvd::dbfcore

QList<UnitImage> DBSERVER::Impl::beforeImages(const QList<int>& recnos, QString* why)
{
    if (!refreshCount()) {
        *why = lastError;
        return {};
    }
    UnitImage table;
    table.path = path;
    table.fd = fd;
    const disk::Sized tableSize = disk::SizeOf(fd, path);
    table.oldSize = tableSize.isYes() ? tableSize.size : -1;
    QByteArray header(kFileHeaderSize, '\0');
    if (table.oldSize < kFileHeaderSize || !disk::ReadExactly(fd, header.data(), header.size(), 0, path).isYes()) {
        *why = QStringLiteral("%1: cannot read: %2").arg(path, errnoText());
        return {};
    }
    table.ranges.append({0, header});
    for (int r : recnos) {
        if (r < 1 || qint64(recOffset(quint32(r))) + hdr.recordLen > table.oldSize)
            continue;
        QByteArray bytes(hdr.recordLen, '\0');
        if (!disk::ReadExactly(fd, bytes.data(), bytes.size(), recOffset(quint32(r)), path).isYes()) {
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
        // Bytes that cannot be read could not be put back: the change is
        // refused before it writes anything.
        QByteArray tail(int(std::min<qint64>(table.oldSize - end, kMemoBlock)), '\0');
        const DiskAnswer read = disk::ReadExactly(fd, tail.data(), tail.size(), end, path);
        if (read.unknown()) {
            *why = QStringLiteral("%1: cannot read: %2").arg(path, disk::CauseOf(read.error));
            return {};
        }
        if (read.isYes())
            table.ranges.append({end, tail});
    }
    QList<UnitImage> out{table};
    if (mfd >= 0) {
        UnitImage memo;
        memo.path = memoPath;
        memo.fd = mfd;
        memo.memo = true;
        const disk::Sized memoSize = disk::SizeOf(mfd, memoPath);
        memo.oldSize = memoSize.isYes() ? memoSize.size : -1;
        QByteArray head(int(std::clamp<qint64>(memo.oldSize, 0, kMemoBlock)), '\0');
        if (memo.oldSize < 0 || (!head.isEmpty() && !disk::ReadExactly(mfd, head.data(), head.size(), 0, memoPath).isYes())) {
            *why = QStringLiteral("%1: cannot read: %2").arg(memoPath, errnoText());
            return {};
        }
        memo.ranges.append({0, head});
        out.append(memo);
    }
    return out;
}

bool DBSERVER::Impl::readHeaderAgain(bool takeCount)
{
    QByteArray head(kFileHeaderSize, '\0');
    const DiskAnswer got = disk::ReadExactly(fd, head.data(), head.size(), 0, path);
    if (!got.isYes()) {
        headerUnread = true;
        lastError = got.isNo() ? QStringLiteral("%1: cannot read the header: the file is too short").arg(path)
                                : QStringLiteral("%1: cannot read the header: %2").arg(path, disk::CauseOf(got.error));
        return false;
    }
    std::memcpy(headerBytes.data(), head.constData(), kFileHeaderSize);
    headerUnread = false;
    if (takeCount)
        count = le32(headerBytes.constData() + 4);
    return true;
}

bool DBSERVER::Impl::afterSettled()
{
    cacheCount = 0;
    map.forget();
    if (!readHeaderAgain(!recNew && appendBuf.isEmpty()))
        return false;
    return refreshCount();
}

namespace cvd::dbfcore {

Settled settleWaitingTold(const QString& path, const QList<int>& held, int waitMs,
                          const std::function<void(Settled)>& afterTry, QString* told, bool* readersOut)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::min(waitMs, *LockWaitBoundMs()));
    std::optional<BUSYWAIT> waiting;
    for (int round = 0;; ++round) {
        if (told)
            told->clear();
        const Settled s = settleUnits(path, held, told, readersOut);
        if (afterTry)
            afterTry(s);
        if (s != Settled::Settling || clock::now() >= until)
            return s;
        writePoint("settle:waiting");
        if (!waiting)
            waiting.emplace(settlingWaitText(disk::NameOf(path)));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(2 << round, 50)));
    }
}

QString settlingOutlastedText(const QString& table, const QString& what)
{
    return QStringLiteral("%1: a change another workstation left unfinished is being undone; it stayed so past the "
                          "wait, and %2")
        .arg(table, what);
}

QString settlingWaitText(const QString& table)
{
    return QStringLiteral("Waiting for %1, a change left unfinished at another workstation being undone …").arg(table);
}

} // namespace cvd::dbfcore

bool DBSERVER::Impl::settleUnits()
{
    if (!open || !shared || unit || !hasUnitFiles(path))
        return true;
    // Under HOLDWRITERS no writer is between its first write and its commit,
    // and a dead writer's unit was settled before the hold was taken (what
    // stays is a refused journal, put back and keeping every write off): a
    // settling from here would only wait for this object's own hold.
    if (writersHeldOff && !writerHeld)
        return true;
    // A dead writer's unit that another opener is settling right now is
    // waited for as a lock is: a reader never reads a table while its
    // records are being put back. One that stays so past the wait gives up,
    // reading nothing. (A live writer's unit is waited for by the reader's
    // locks, not here.)
    QString unread, told;
    bool readersOut = false;
    const Settled s = settleWaitingTold(path, writerHeld ? QList<int>{fd} : QList<int>{}, kAppendWaitMs,
                                        [this, &unread](Settled each) {
                                            // Records may have been put back (a refused journal
                                            // that stays was rolled back, and is each time).
                                            if ((each == Settled::RolledBack || each == Settled::Refused)
                                                && !afterSettled() && unread.isEmpty())
                                                unread = lastError;
                                        },
                                        &told, &readersOut);
    // A dead writer's change that could not be put back: the table may
    // still hold it, and this object, opened before the writer died, reads
    // nothing after it (the settling told why, once), as no opening does.
    if (s == Settled::Refused && readersOut)
        return refuse(QStringLiteral("%1 was not read: %2").arg(fileName(), told));
    // The table changed under this object and what it holds now cannot be
    // read: nothing is read after it.
    if (!unread.isEmpty())
        return refuse(QStringLiteral("%1; nothing was read").arg(unread));
    if (s != Settled::Settling)
        return true;
    NETERR(true);
    return refuse(settlingOutlastedText(fileName(), QStringLiteral("nothing was read")));
}

bool DBSERVER::Impl::holdWriter()
{
    // In exclusive use nobody else writes: only a journal this object's own
    // change left behind (it could not be retired) keeps its writes off.
    if (!open || readOnly || writerHeld || unit || (!shared && !unitStays))
        return true;
    holdRefusalTold = false;
    if (!holdWriters({this}, &lastError, cvd::dbfcore::kAppendWaitMs, &holdRefusalTold))
        return false;
    if (!shared)
        unitStays = hasUnitFiles(path);
    return true;
}

bool DBSERVER::Impl::exclusiveWriteAllowed()
{
    return shared || !unitStays || holdWriter();
}

void DBSERVER::Impl::setWriterHeld(bool held)
{
    if (held == writerHeld)
        return;
    writerHeld = held;
    // What a settling tells waits until this thread's writer locks are let go.
    if (held)
        holdSettleTellings();
    else
        releaseSettleTellings();
}

bool DBSERVER::Impl::holdWriters(const QList<Impl*>& impls, QString* lastError, int waitMs, bool* refused)
{
    QList<QPair<quint64, Impl*>> order;
    for (Impl* m : impls) {
        struct stat st;
        if (!disk::LookOpen(m->fd, &st, m->path).isYes()) {
            *lastError = QStringLiteral("%1: %2").arg(m->path, errnoText());
            return false;
        }
        // One file named twice is one device and file number twice, asked of
        // the open files themselves (never of their paths).
        for (const auto& o : std::as_const(order)) {
            if (o.first != quint64(st.st_ino))
                continue;
            struct stat other;
            if (!disk::LookOpen(o.second->fd, &other, o.second->path).isYes()) {
                *lastError = QStringLiteral("%1: %2").arg(o.second->path, errnoText());
                return false;
            }
            if (other.st_dev == st.st_dev) {
                *lastError = QStringLiteral("%1 is named twice in one change").arg(m->fileName());
                return false;
            }
        }
        order.append({quint64(st.st_ino), m});
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::min(waitMs, *LockWaitBoundMs()));
    auto letGo = [&]() {
        for (const auto& o : std::as_const(order))
            o.second->letWriterGo();
    };
    for (int round = 0;; ++round) {
        QList<int> held;
        for (const auto& o : std::as_const(order)) {
            Impl& m = *o.second;
            // In exclusive use nobody else writes it: the use is the lock.
            if (m.shared && !m.writerHeld) {
                const int left = int(std::max<qint64>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count()));
                // A holder of its own reader's hold has its part of the lock
                // already: the readers waiting their turn may wait for it.
                KeptOut kept;
                const LockResult lr = takeWhole(m.fd, m.path, kWriterSide, left, !m.writersHeldOff, &kept);
                if (lr != LockResult::Ok) {
                    const QString why = errnoText();
                    letGo();
                    if (lr == LockResult::Busy)
                        NETERR(true);
                    *lastError = lr == LockResult::Error
                                     ? QStringLiteral("%1: cannot lock the table for writing: %2").arg(m.fileName(), why)
                                     : keptOutText(m.path, kWriterSide, false, kept);
                    return false;
                }
                m.setWriterHeld(true);
            }
            held << m.fd;
        }
        Settled worst = Settled::Clear;
        QString told;
        const Impl* refusing = nullptr;
        for (const auto& o : std::as_const(order)) {
            Impl& m = *o.second;
            if (!hasUnitFiles(m.path))
                continue;
            const Settled s = cvd::dbfcore::settleUnits(m.path, held, &told);
            if (s == Settled::Refused || s == Settled::Live || s == Settled::Settling) {
                worst = s;
                refusing = &m;
                break;
            }
            if (s == Settled::RolledBack)
                worst = s;
        }
        // A refused journal that stays after its roll-back put the records
        // back too.
        QString unread;
        if (worst == Settled::RolledBack || worst == Settled::Refused)
            for (const auto& o : std::as_const(order))
                if (!o.second->afterSettled() && unread.isEmpty())
                    unread = o.second->lastError;
        if (!unread.isEmpty() && worst != Settled::Refused) {
            // Rolled back under these objects, and what a table holds now
            // cannot be read: nothing is written after a count not known.
            letGo();
            *lastError = QStringLiteral("%1; nothing was written").arg(unread);
            return false;
        }
        if (worst == Settled::Clear || worst == Settled::RolledBack)
            return true;
        letGo();
        if (worst == Settled::Refused) {
            if (refused)
                *refused = true;
            *lastError = QStringLiteral("%1 was not written: %2").arg(refusing->fileName(), told);
            return false;
        }
        // Another opener is settling a dead writer's unit of a table.
        if (clock::now() >= until) {
            NETERR(true);
            *lastError = QStringLiteral("%1: a change another workstation left unfinished is being undone there; it "
                                        "stayed so past the wait, and nothing was written")
                             .arg(refusing->fileName());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(2 << round, 50)));
    }
}

void DBSERVER::Impl::letWriterGo()
{
    if (!writerHeld || unit || appendBatch || writerPins > 0 || !open)
        return;
    // A reader's hold (HOLDWRITERS) of this object outlasts its write: the
    // lock goes back to shared in one step, with no moment unheld.
    if (!writersHeldOff || lockRegion(fd, false, kWriterLockPos, 1) != LockResult::Ok) {
        unlockRegion(fd, kWriterLockPos, 1);
        writersHeldOff = false;
    }
    setWriterHeld(false);
}

void DBSERVER::Impl::letWritersOn()
{
    if (!writersHeldOff)
        return;
    writersHeldOff = false;
    if (open && shared && !writerHeld)
        unlockRegion(fd, kWriterLockPos, 1);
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
    // One that cannot be read leaves headerUnread: the next count refuses.
    (void)readHeaderAgain(true);
    if (order && order->expr) {
        bool whole = true;
        order->entries = buildEntries(*order->expr, order->unique, &whole);
        order->stale = !whole;
        order->dirty = true;
    }
    if (!eof && recno >= 1 && recno <= count)
        loadRecord(recno);
    else
        goEof(false);
}

bool DBSERVER::LOCKRECORDS(const QList<int>& recnos, bool shared, int waitMs, int* busy, int* failed)
{
    if (!d->open)
        return false;
    d->sync();
    if (!d->shared)
        return true;
    QList<int> taken;
    for (int r : recnos) {
        if (r < 1 || d->locks.contains(r) || taken.contains(r) || d->flocked)
            continue;
        const LockResult lr = lockRegionWaitTold(d->fd, d->path, !shared, kLockBase + r, 1, waitMs);
        if (lr != LockResult::Ok) {
            // The cause of a lock call that failed, before the locks taken
            // are let go.
            const QString text = lr == LockResult::Busy
                                     ? QStringLiteral("%1: record %2 is locked by another workstation").arg(d->fileName()).arg(r)
                                     : QStringLiteral("%1: cannot lock record %2: %3").arg(d->fileName()).arg(r).arg(errnoText());
            for (int t : std::as_const(taken))
                unlockRegion(d->fd, kLockBase + t, 1);
            if (lr == LockResult::Busy) {
                NETERR(true);
                if (busy)
                    *busy = r;
            } else if (failed) {
                *failed = r;
            }
            return d->refuse(text);
        }
        taken.append(r);
    }
    if (!d->settleUnits()) {
        for (int t : std::as_const(taken))
            unlockRegion(d->fd, kLockBase + t, 1);
        return false;
    }
    d->locks.append(taken);
    if (!d->eof && d->locks.contains(int(d->recno)))
        d->rereadLocked();
    return true;
}

bool DBSERVER::RECORDSWRITELOCKED() const
{
    if (!d->open || !d->shared || d->flocked)
        return false;
    // A read lock over every record lock (the append lock left out): what
    // keeps it out is a write lock of another holder.
    return !disk::LockHeld(d->fd, false, kLockBase + 1, kLockSpan - 1, d->path).isNo();
}

bool DBSERVER::HOLDAPPENDS(int waitMs)
{
    if (!d->open)
        return false;
    d->sync();
    // A unit's own appends hold the lock already, exclusive: kept so; and
    // a hold taken once stays.
    const bool take = d->shared && !d->flocked && !d->appendLockOwned && !d->appendsHeldOff;
    if (take) {
        KeptOut kept;
        const LockResult lr = takeShared(d->fd, d->path, kAppendSide, waitMs, &kept);
        if (lr != LockResult::Ok) {
            if (lr == LockResult::Busy)
                NETERR(true);
            return d->refuse(lr == LockResult::Busy
                                 ? keptOutText(d->path, kAppendSide, true, kept)
                                 : QStringLiteral("%1: cannot lock the table's appends: %2").arg(d->fileName(), errnoText()));
        }
    }
    if (!d->settleUnits()) {
        if (take)
            unlockRegion(d->fd, kLockBase, 1);
        return false;
    }
    // The records held are the ones counted under the hold: a count that
    // cannot be read holds nothing the reader could rely on, and the hold
    // goes again.
    if (!d->refreshCount()) {
        if (take)
            unlockRegion(d->fd, kLockBase, 1);
        return d->countUnread(QStringLiteral("DBSERVER:HOLDAPPENDS"));
    }
    if (take)
        d->appendsHeldOff = true;
    return true;
}

bool DBSERVER::HOLDWRITERS(int waitMs)
{
    if (!d->open)
        return false;
    d->sync();
    // In exclusive use nobody else writes; a hold taken once stays.
    if (!d->shared || d->writersHeldOff)
        return true;
    // A unit of this object's own holds the lock whole already: held shared
    // from its end on.
    if (d->writerHeld) {
        d->writersHeldOff = true;
        return true;
    }
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::clamp(waitMs, 0, *LockWaitBoundMs()));
    auto left = [&]() {
        return int(std::max<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count()));
    };
    std::optional<BUSYWAIT> told;
    bool staying = false;
    // A read of the table that failed between tries (after a settling) and
    // succeeded once the hold was had leaves no words behind: the object
    // says again what it said before the hold.
    const QString before = d->lastError;
    for (int round = 0;; ++round) {
        KeptOut kept;
        const LockResult lr = takeShared(d->fd, d->path, kWriterSide, left(), &kept);
        if (lr != LockResult::Ok) {
            if (lr == LockResult::Busy)
                NETERR(true);
            return d->refuse(lr == LockResult::Busy
                                 ? keptOutText(d->path, kWriterSide, true, kept)
                                 : QStringLiteral("%1: cannot hold off its writers: %2").arg(d->fileName(), errnoText()));
        }
        // Held: no writer is between its first write and its commit. What a
        // dead writer left is settled with the hold let go (its roll-back
        // takes the writer lock whole), then the hold is taken again.
        if (staying || !hasUnitFiles(d->path)) {
            if (!d->afterSettled()) {
                // What the table holds under the hold cannot be read.
                unlockRegion(d->fd, kWriterLockPos, 1);
                return d->refuse(QStringLiteral("%1; nothing was read").arg(d->lastError));
            }
            d->writersHeldOff = true;
            d->lastError = before;
            return true;
        }
        unlockRegion(d->fd, kWriterLockPos, 1);
        QString refusal;
        bool readersOut = false;
        const Settled s = cvd::dbfcore::settleUnits(d->path, {}, &refusal, &readersOut);
        // One refused before the dead change was put back: the table may
        // hold it, and nothing is read (told once, by the settling).
        if (s == Settled::Refused && readersOut)
            return d->refuse(QStringLiteral("%1 was not read: %2").arg(d->fileName(), refusal));
        // (A failed read here is read again once the hold is taken.)
        if (s == Settled::RolledBack || s == Settled::Refused)
            (void)d->afterSettled();
        // A journal that stays (refused) keeps every write off, its records
        // put back each time: the table stands as it will while it stays.
        staying = s == Settled::Refused;
        if (staying)
            continue;
        // Settling elsewhere, or a writer that began meanwhile: waited for.
        if (clock::now() >= until) {
            NETERR(true);
            return d->refuse(settlingOutlastedText(d->fileName(), QStringLiteral("nothing was read")));
        }
        if (s == Settled::Clear || s == Settled::RolledBack)
            continue;
        if (s == Settled::Settling) {
            writePoint("settle:waiting");
            if (!told)
                told.emplace(settlingWaitText(d->fileName()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(2 << std::min(round, 5), 50)));
    }
}

// ---------------------------------------------------------------------------

struct DBUNIT::Impl {
    UnitJournal journal;
    QList<DBSERVER*> tables;
    QString lastError;
    bool begun = false;
    DBUNIT::ROLLEDBACK rolledBack = DBUNIT::ROLLEDBACK::NONE;

    void detach()
    {
        for (DBSERVER* t : std::as_const(tables)) {
            t->d->unit = nullptr;
            t->d->unitFailure.clear();
            t->d->letWriterGo();
        }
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

bool DBUNIT::BEGIN(const TABLERECORDS& tables, const DBSERVER* sharedFolder)
{
    d->lastError.clear();
    QList<DBSERVER::Impl*> impls;
    for (const auto& [table, recnos] : tables) {
        if (!table || !table->d->open || table->d->readOnly || table->d->unit) {
            d->lastError = QStringLiteral("a table of the change is not open for writing");
            return false;
        }
        // What is pending goes out first, outside the change.
        if (!table->d->sync()) {
            d->lastError = table->d->lastError;
            return false;
        }
        impls << table->d.get();
    }
    if (impls.isEmpty()) {
        d->lastError = QStringLiteral("a change without a table");
        return false;
    }
    // A table named without records is one the unit appends to (it writes
    // no record it does not name): its append lock is taken here, before
    // the writer locks, as APPEND takes them (dbserver_append.cpp), and
    // kept until the unit ends.
    QList<DBSERVER::Impl*> appending;
    for (int i = 0; i < tables.size(); ++i)
        if (tables.at(i).second.isEmpty())
            appending << impls.at(i);
    auto letAppendsGo = [&]() {
        for (DBSERVER::Impl* m : std::as_const(appending))
            m->letAppendLockGo();
    };
    if (!DBSERVER::Impl::holdAppendsThenWriters(appending, impls, &d->lastError))
        return false;
    // The before-images are read under the writer locks: what they hold is
    // what the tables hold until the unit ends.
    QList<UnitImage> images;
    for (int i = 0; i < tables.size(); ++i) {
        QString why;
        const QList<UnitImage> these = impls.at(i)->beforeImages(tables.at(i).second, &why);
        if (these.isEmpty()) {
            d->lastError = why;
            for (DBSERVER::Impl* m : std::as_const(impls))
                m->letWriterGo();
            letAppendsGo();
            return false;
        }
        images.append(these);
    }
    if (!d->journal.begin(images, &d->lastError, sharedFolder ? sharedFolder->d->path : QString())) {
        for (DBSERVER::Impl* m : std::as_const(impls))
            m->letWriterGo();
        letAppendsGo();
        return false;
    }
    for (const auto& entry : tables) {
        entry.first->d->unit = &d->journal;
        entry.first->d->unitFailure.clear();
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
    // disk, and only then is the change done: the deciding journal no
    // longer holds it. Until then COMMIT says nothing was done, and the
    // caller rolls back. A write of the unit that failed on the way (a
    // record written back as the table moved on, appends gone out early)
    // was dropped, so the unit is no longer whole: it is refused, naming
    // what could not be written, however the caller went on.
    auto failedWrite = [&]() {
        for (DBSERVER* t : std::as_const(d->tables))
            if (!t->d->unitFailure.isEmpty()) {
                d->lastError = t->d->unitFailure;
                return true;
            }
        return false;
    };
    if (failedWrite())
        return false;
    for (DBSERVER* t : std::as_const(d->tables)) {
        DBSERVER::Impl& m = *t->d;
        if (!m.sync()) {
            d->lastError = m.lastError;
            return false;
        }
    }
    if (failedWrite())
        return false;
    if (!d->journal.finish(&d->lastError))
        return false;
    for (DBSERVER* t : std::as_const(d->tables))
        t->d->tableUnsynced = t->d->memoUnsynced = false;
    d->detach();
    // Done: what follows (the index files, the flush of each table) is
    // told by the tables themselves and cannot undo the change.
    for (DBSERVER* t : std::as_const(d->tables))
        t->COMMIT();
    return true;
}

bool DBUNIT::ROLLBACK()
{
    if (!d->begun)
        return false;
    QStringList failed;
    bool stays = false;
    const bool undecided = d->journal.undecided();
    const bool ok = d->journal.rollBack(&failed, &stays);
    for (DBSERVER* t : std::as_const(d->tables))
        t->d->afterRollBack();
    d->detach();
    if (undecided) {
        // Nothing was written back: COMMIT told why the outcome cannot be
        // told, and that the next opening settles it.
    } else if (!ok) {
        QStringList names;
        for (const QString& f : std::as_const(failed))
            names << disk::NameOf(f);
        d->lastError = QStringLiteral("%1 could not be put back and may hold part of the change; the journals of the "
                                      "change stay, and the next opening of its tables puts it back whole")
                           .arg(names.join(QStringLiteral(", ")));
    } else if (stays) {
        d->lastError = QStringLiteral("the tables were put back as they were, but the journal of the change could not be "
                                      "removed: nothing is written to them until it is, and each opening puts the same "
                                      "records back");
    }
    if (!ok || stays)
        for (DBSERVER* t : std::as_const(d->tables))
            t->d->unitStays = true;
    d->rolledBack = undecided ? ROLLEDBACK::UNDECIDED
                    : !ok     ? ROLLEDBACK::NOTPUTBACK
                    : stays   ? ROLLEDBACK::JOURNALSTAYS
                              : ROLLEDBACK::WHOLE;
    return ok;
}

DBUNIT::ROLLEDBACK DBUNIT::LASTROLLBACK() const
{
    return d->rolledBack;
}

QString DBUNIT::LASTERROR() const
{
    return d->lastError;
}
