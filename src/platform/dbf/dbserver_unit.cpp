// DBSERVER and DBUNIT: a change of several records as one unit. The
// before-images of a table's records, the roll-back of a dead writer's unit
// before a lock or a write, record locks for readers and writers of a unit,
// the hold of a table's appends for a reader, and the unit itself over one
// or more tables (the journal: dbfcore_unit.cpp).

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

// The pending byte, beside the writer lock (crashsafety.h, section 2): a
// writer that finds the writer lock held takes it whole for as long as it
// waits, and a reader's hold of the writers is granted only through it,
// held shared for the moment the reader takes the writer lock shared. Once
// a writer waits, no new reader's hold is granted: the readers that hold
// the writer lock finish and the writer goes next (SQLite's PENDING lock).
constexpr off_t kPendingLockPos = kWriterLockPos + 1;

// Who holds the writer lock elsewhere: F_WRLCK a writer, F_RDLCK readers
// only, F_UNLCK nobody (let go meanwhile), -1 when the lock cannot be asked.
int WriterLockHolder(int fd)
{
    short kind = F_UNLCK;
    return disk::LockHeld(fd, true, kWriterLockPos, 1, QString(), &kind).unknown() ? -1 : kind;
}

// Takes the writer lock whole for a writer, waiting up to waitMs (told in
// the status bar) with the pending byte held, so that no new reader's hold
// is granted meanwhile. *readersOnly says, when the wait gave up, that
// only readers holding off the writers kept it out the whole time.
LockResult TakeWriterLock(int fd, const QString& path, int waitMs, bool* readersOnly)
{
    *readersOnly = false;
    LockResult r = lockRegion(fd, true, kWriterLockPos, 1);
    if (r != LockResult::Busy)
        return r;
    // A writer seen holding it (or a holder that cannot be asked) makes the
    // wait one for a writer.
    auto writerHolds = [fd]() {
        const int holder = WriterLockHolder(fd);
        return holder != F_RDLCK && holder != F_UNLCK;
    };
    bool writerSeen = writerHolds();
    const BUSYWAIT told(QStringLiteral("Waiting for %1, locked by another workstation …").arg(disk::NameOf(path)));
    bool pending = false;
    r = waitForLock(
        [&] {
            // Another waiting writer may hold it: taken once that one is through.
            if (!pending && waitMs > 0)
                pending = lockRegion(fd, true, kPendingLockPos, 1) == LockResult::Ok;
            const LockResult tried = lockRegion(fd, true, kWriterLockPos, 1);
            if (tried == LockResult::Busy)
                writerSeen = writerSeen || writerHolds();
            return tried;
        },
        std::max(0, std::min(waitMs, *LockWaitBoundMs())));
    if (pending)
        unlockRegion(fd, kPendingLockPos, 1);
    *readersOnly = r == LockResult::Busy && !writerSeen;
    return r;
}

// One try at a reader's hold: the writer lock shared, taken through the
// pending byte held shared (busy while a writer waits).
LockResult TryReaderHold(int fd)
{
    const LockResult p = lockRegion(fd, false, kPendingLockPos, 1);
    if (p != LockResult::Ok)
        return p;
    const LockResult r = lockRegion(fd, false, kWriterLockPos, 1);
    unlockRegion(fd, kPendingLockPos, 1);
    return r;
}

// A reader's hold of the writers, waiting up to waitMs for a writer that
// writes or waits (told in the status bar).
LockResult TakeReaderHold(int fd, const QString& path, int waitMs)
{
    LockResult r = TryReaderHold(fd);
    if (r != LockResult::Busy)
        return r;
    const BUSYWAIT told(QStringLiteral("Waiting for %1, locked by another workstation …").arg(disk::NameOf(path)));
    return waitForLock([fd] { return TryReaderHold(fd); }, std::max(0, std::min(waitMs, *LockWaitBoundMs())));
}

} // namespace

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

void DBSERVER::Impl::afterSettled()
{
    cacheCount = 0;
    map.forget();
    if (disk::ReadExactly(fd, headerBytes.data(), kFileHeaderSize, 0, path).isYes() && !recNew && appendBuf.isEmpty())
        count = le32(headerBytes.constData() + 4);
    refreshCount();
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
    const Settled s = settleWaitingTold(path, writerHeld ? QList<int>{fd} : QList<int>{}, kAppendWaitMs,
                                        [this](Settled each) {
                                            // Records may have been put back (a refused journal
                                            // that stays was rolled back, and is each time).
                                            if (each == Settled::RolledBack || each == Settled::Refused)
                                                afterSettled();
                                        });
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
                bool readersOnly = false;
                const LockResult lr = TakeWriterLock(m.fd, m.path, left, &readersOnly);
                if (lr != LockResult::Ok) {
                    const QString why = errnoText();
                    letGo();
                    if (lr == LockResult::Busy)
                        NETERR(true);
                    *lastError = lr == LockResult::Error
                                     ? QStringLiteral("%1: cannot lock the table for writing: %2").arg(m.fileName(), why)
                                 : readersOnly
                                     ? QStringLiteral("%1 is being read at another workstation, which holds off its "
                                                      "writers while it reads; it stayed so past the wait, and nothing "
                                                      "was written")
                                           .arg(m.fileName())
                                     : QStringLiteral("%1 is being changed at another workstation; it stayed so past "
                                                      "the wait, and nothing was written")
                                           .arg(m.fileName());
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
        if (worst == Settled::RolledBack || worst == Settled::Refused)
            for (const auto& o : std::as_const(order))
                o.second->afterSettled();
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
    if (disk::ReadExactly(fd, headerBytes.data(), kFileHeaderSize, 0, path).isYes())
        count = le32(headerBytes.constData() + 4);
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

bool DBSERVER::LOCKRECORDS(const QList<int>& recnos, bool shared, int waitMs, int* busy)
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
    // A unit's own appends hold the lock already, exclusive: kept so.
    const bool take = d->shared && !d->flocked && !d->appendLockOwned;
    if (take) {
        const LockResult lr = lockRegionWaitTold(d->fd, d->path, false, kLockBase, 1, waitMs);
        if (lr != LockResult::Ok) {
            if (lr == LockResult::Busy)
                NETERR(true);
            return d->refuse(lr == LockResult::Busy
                                 ? QStringLiteral("%1: the table is locked for appending elsewhere").arg(d->fileName())
                                 : QStringLiteral("%1: cannot lock the table's appends: %2").arg(d->fileName(), errnoText()));
        }
    }
    if (!d->settleUnits()) {
        if (take)
            unlockRegion(d->fd, kLockBase, 1);
        return false;
    }
    d->refreshCount();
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
    for (int round = 0;; ++round) {
        const LockResult lr = TakeReaderHold(d->fd, d->path, left());
        if (lr != LockResult::Ok) {
            if (lr == LockResult::Busy)
                NETERR(true);
            return d->refuse(lr == LockResult::Busy
                                 ? QStringLiteral("%1 is being changed at another workstation; it stayed so past the "
                                                  "wait, and nothing was read")
                                       .arg(d->fileName())
                                 : QStringLiteral("%1: cannot hold off its writers: %2").arg(d->fileName(), errnoText()));
        }
        // Held: no writer is between its first write and its commit. What a
        // dead writer left is settled with the hold let go (its roll-back
        // takes the writer lock whole), then the hold is taken again.
        if (staying || !hasUnitFiles(d->path)) {
            d->writersHeldOff = true;
            d->afterSettled();
            return true;
        }
        unlockRegion(d->fd, kWriterLockPos, 1);
        const Settled s = cvd::dbfcore::settleUnits(d->path, {}, nullptr);
        if (s == Settled::RolledBack || s == Settled::Refused)
            d->afterSettled();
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
    return ok;
}

QString DBUNIT::LASTERROR() const
{
    return d->lastError;
}
