// The table object DBSERVER: opening a table (finishing or discarding a
// replacement that a crash interrupted), closing it, the engine's settings,
// and record and file locks. dbserver_p.h maps the other files.

#include "platform/dbf/dbserver_p.h"
#include "platform/dbf/dbquiet.h"
#include "platform/dbf/testhook_p.h"

#include "platform/dbf/testhook_p.h"

#include "platform/files/files.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

std::atomic<bool> gHideDeleted{true};
std::atomic<bool> gExclusive{false};
std::atomic<bool> gNetErr{false};

} // namespace

void SETDELETED(bool hide) { gHideDeleted = hide; }
bool SETDELETED() { return gHideDeleted; }
void SETEXCLUSIVE(bool on) { gExclusive = on; }
bool SETEXCLUSIVE() { return gExclusive; }
bool NETERR() { return gNetErr; }
void NETERR(bool flag) { gNetErr = flag; }
int DbLockWaitMs() { return std::min(kAppendWaitMs, *LockWaitBoundMs()); }

namespace {

// A dead writer's unit of the table settled before it is opened. A shared
// opening (which reads at once) waits for another opener that is settling
// it, as for a lock (Settling when that stayed so past the wait); an
// exclusive one settles it under its use, further on. A unit that could not
// be settled before its records were put back (Refused, *told saying why)
// keeps every opening out: the table may hold the dead change, and no
// reader reads it. One put back whose journal stays keeps only the writes
// off.
enum class BeforeOpening { Open, Settling, Refused };
BeforeOpening settleBeforeOpening(const QString& path, bool shared, QString* told)
{
    if (!hasUnitFiles(path))
        return BeforeOpening::Open;
    bool readersOut = false;
    const Settled s = settleWaitingTold(path, {}, shared ? kAppendWaitMs : 0, {}, told, &readersOut);
    if (s == Settled::Refused && readersOut)
        return BeforeOpening::Refused;
    return s == Settled::Settling && shared ? BeforeOpening::Settling : BeforeOpening::Open;
}

} // namespace

void DBSERVER::Impl::buildLookup()
{
    byName.clear();
    for (int i = 0; i < hdr.fields.size(); ++i)
        byName.add(hdr.fields.at(i).name, i);
    for (int i = 0; i < aliases.size(); ++i)
        byName.add(aliases.at(i), i);
}

QList<cvd::KeyField> DBSERVER::Impl::keyFields() const
{
    QList<cvd::KeyField> out;
    for (const Field& f : hdr.fields)
        out.append(cvd::KeyField{f.name, QChar(f.type), f.len, f.dec});
    return out;
}

DBSERVER::Impl::OpenResult DBSERVER::Impl::tryOpen(const QString& file, bool wantShared, bool wantReadOnly, int* gencode)
{
    *gencode = EG_OPEN;
    // What a look or a listing on the way told, kept: the file may be there
    // in another letter case, whatever a later look answers.
    QString unresolved;
    path = resolveTableName(file, QStringLiteral(".dbf"), &unresolved);
    if (path.isEmpty()) {
        status = QStringLiteral("Invalid table name: \"%1\"").arg(file);
        return OpenResult::Failed;
    }
    // A replacement or a move that cannot be finished leaves a table that
    // is not whole (or will be replaced): it is not opened.
    QString refused;
    if (!PairWriter::recover(path, false, &refused)) {
        status = QStringLiteral("%1: %2").arg(path, refused);
        return OpenResult::Refused;
    }
    QString unsettled;
    bool keptOut = false;
    switch (settleBeforeOpening(path, wantShared, &unsettled)) {
    case BeforeOpening::Open:
        break;
    case BeforeOpening::Settling:
        NETERR(true);
        status = settlingOutlastedText(path, QStringLiteral("the table was not opened"));
        return OpenResult::Failed;
    case BeforeOpening::Refused:
        // Told once, by the settling that refused. An exclusive opening of
        // a table it may write settles it again under its use, below.
        status = QStringLiteral("%1: %2").arg(path, unsettled);
        if (wantShared)
            return OpenResult::Refused;
        keptOut = true;
        break;
    }
    struct stat st;
    if (const DiskAnswer looked = disk::Look(path, &st, true); !looked.isYes()) {
        status = QStringLiteral("%1: %2").arg(path, disk::CauseOf(looked.error));
        // Not there as resolved: unless a look or a listing of a folder on
        // the way failed (the file may be there under another letter
        // case), which is told instead, with its cause.
        if (looked.isNo() && !unresolved.isEmpty())
            status = unresolved;
        return OpenResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        status = QStringLiteral("%1: not a file").arg(path);
        return OpenResult::Failed;
    }
    // Whether it may be written: an answer that could not be had is no
    // answer (a table taken for read-only would be opened with a weaker
    // lock than asked for): the opening is refused with the cause.
    const DiskAnswer writable = disk::Access(path, W_OK);
    if (writable.unknown()) {
        status = writable.why;
        return OpenResult::Failed;
    }
    const bool canWrite = writable.isYes();
    if (keptOut && !canWrite)
        return OpenResult::Refused;
    if (!wantReadOnly && !canWrite) {
        status = QStringLiteral("%1: cannot open for writing: %2").arg(path, errnoText());
        return OpenResult::Failed;
    }
    for (int attempt = 0;; ++attempt) {
        const disk::Opened opened = disk::Open(path, canWrite ? O_RDWR : O_RDONLY);
        if (!opened.isYes()) {
            status = QStringLiteral("%1: %2").arg(path, disk::CauseOf(opened.error));
            return OpenResult::Failed;
        }
        fd = opened.fd;
        fdWritable = canWrite;
        const LockResult lr = lockRegion(fd, !wantShared && canWrite, kOpenLockPos, 1);
        if (lr == LockResult::Busy) {
            closeFds();
            status = wantShared ? QStringLiteral("%1 is in exclusive use elsewhere").arg(path)
                                : QStringLiteral("%1 is in use elsewhere; exclusive use refused").arg(path);
            return OpenResult::Sharing;
        }
        if (lr == LockResult::Error) {
            status = QStringLiteral("%1: cannot lock: %2").arg(path, errnoText());
            closeFds();
            return OpenResult::Failed;
        }
        // The file may have been replaced (pack, zap, copy) between the
        // open and the lock: then open the new one. A look that fails tells
        // nothing of a replacement: the opening fails with its cause.
        const DiskAnswer same = fdNamesPathAnswer(fd, path);
        if (same.isYes())
            break;
        closeFds();
        if (same.unknown()) {
            status = same.why;
            return OpenResult::Failed;
        }
        if (attempt >= 5) {
            status = QStringLiteral("%1 keeps being replaced while it is opened").arg(path);
            return OpenResult::Failed;
        }
    }
    shared = wantShared;
    readOnly = wantReadOnly;
    // An exclusive user writes without the writer lock (nobody else has the
    // table open): a dead writer's unit that the opening above could not
    // settle (its tables were busy then) is settled under this use.
    if (!wantShared && canWrite && hasUnitFiles(path)) {
        QString told;
        // What it tells waits until the table is let go again, or opened.
        holdSettleTellings();
        const Settled settled = cvd::dbfcore::settleUnits(path, {fd}, &told);
        if (settled == Settled::Refused) {
            status = QStringLiteral("%1: %2").arg(path, told);
            closeFds();
            releaseSettleTellings();
            return OpenResult::Refused;
        }
        // Another table of that unit is in use: it is settled later, and
        // nothing may be written here before.
        if (settled == Settled::Live || settled == Settled::Settling) {
            status = QStringLiteral("%1 is in use elsewhere; exclusive use refused").arg(path);
            closeFds();
            releaseSettleTellings();
            return OpenResult::Sharing;
        }
        releaseSettleTellings();
    }

    // A shared table may grow while it is read: another program appends,
    // writing the header's record count and the records one after the
    // other. A header that does not fit the file is read again only while
    // the file is seen to grow (an append under way), a few times at most;
    // a file that keeps its size is damaged, and is called so at once.
    std::optional<Header> h;
    QString why;
    QByteArray head;
    // A size that cannot be read is no size: the opening fails with the cause.
    auto sizeUnread = [&](const QString& text) {
        status = text;
        closeFds();
        *gencode = EG_READ;
        return OpenResult::Failed;
    };
    const disk::Sized first = disk::SizeOf(fd, path);
    if (!first.isYes())
        return sizeUnread(first.why);
    qint64 size = first.size;
    for (int reading = 0;; ++reading) {
        head = QByteArray(int(std::min<qint64>(size, 4096)), '\0');
        if (!disk::ReadExactly(fd, head.data(), head.size(), 0, path).isYes()) {
            status = QStringLiteral("%1: cannot read the header: %2").arg(path, errnoText());
            closeFds();
            *gencode = EG_READ;
            return OpenResult::Failed;
        }
        int needed = 0;
        h = parseHeader(head, size, &why, &needed);
        if (!h && needed > 0) {
            head.resize(needed);
            if (!disk::ReadExactly(fd, head.data(), needed, 0, path).isYes()) {
                status = QStringLiteral("%1: cannot read the header: %2").arg(path, errnoText());
                closeFds();
                *gencode = EG_READ;
                return OpenResult::Failed;
            }
            h = parseHeader(head, size, &why, &needed);
        }
        if (h || !wantShared || reading >= 20)
            break;
        writePoint("open:header-unfit");
        disk::Sized now = disk::SizeOf(fd, path);
        if (!now.isYes())
            return sizeUnread(now.why);
        if (now.size == size && reading > 0) {
            // It grew before: give the writer a moment to go on.
            ::usleep(2000);
            now = disk::SizeOf(fd, path);
            if (!now.isYes())
                return sizeUnread(now.why);
        }
        if (now.size == size)
            break;
        size = now.size;
    }
    if (!h) {
        status = QStringLiteral("%1: %2").arg(path, why);
        closeFds();
        *gencode = EG_CORRUPTION;
        return OpenResult::Failed;
    }
    hdr = *h;
    headerBytes = head.left(hdr.headerLen);
    count = hdr.count;

    if (hdr.hasMemo()) {
        QString memoUnresolved;
        memoPath = memoPathFor(path, &memoUnresolved);
        const disk::Opened memo = disk::Open(memoPath, fdWritable ? O_RDWR : O_RDONLY);
        if (!memo.isYes()) {
            status = QStringLiteral("%1: the memo file %2 cannot be opened: %3")
                         .arg(path, memoPath, disk::CauseOf(memo.error));
            if (memo.isNo() && !memoUnresolved.isEmpty())
                status = QStringLiteral("%1: whether its memo file is there cannot be told: %2").arg(path, memoUnresolved);
            closeFds();
            return OpenResult::Failed;
        }
        mfd = memo.fd;
        const disk::Sized msize = disk::SizeOf(mfd, memoPath);
        if (!msize.isYes())
            return sizeUnread(QStringLiteral("%1: the memo file %2").arg(path, msize.why));
        if (msize.size < 4) {
            status = QStringLiteral("%1: the memo file %2 is too short (%3 bytes)").arg(path, memoPath).arg(msize.size);
            closeFds();
            *gencode = EG_CORRUPTION;
            return OpenResult::Failed;
        }
    }

    aliases = QStringList();
    for (int i = 0; i < hdr.fields.size(); ++i)
        aliases.append(QString());
    buildLookup();
    dataFields = QList<DATAFIELD>(hdr.fields.size());
    blank = QByteArray(hdr.recordLen, ' ');
    rec = blank;
    open = true;
    status.clear();
    return OpenResult::Ok;
}

void DBSERVER::Impl::closeFds()
{
    map.forget();
    // What a caller must know to be on the disk is flushed and checked
    // before (COMMIT, a unit, a durable write); a close adds nothing to
    // that, and is not asked.
    if (fd >= 0)
        disk::Drop(fd);
    if (mfd >= 0)
        disk::Drop(mfd);
    fd = mfd = -1;
}

void DBSERVER::Impl::resetState()
{
    open = false;
    hdr = Header();
    headerBytes.clear();
    count = 0;
    byName.clear();
    dataFields.clear();
    aliases.clear();
    recno = 0;
    eof = bof = true;
    rec.clear();
    orig.clear();
    blank.clear();
    dirty = recNew = false;
    ordPos = -1;
    cache.clear();
    cacheCount = 0;
    appendBuf.clear();
    appendBatch = appendLockOwned = appendsHeldOff = headerDirty = dateDirty = false;
    setWriterHeld(false);
    writerPins = 0;
    writersHeldOff = false;
    unitStays = false;
    tableUnsynced = memoUnsynced = false;
    filter = nullptr;
    locateCond = nullptr;
    locks.clear();
    flocked = false;
    order.reset();
}

// A lock was granted: the current record is read again, since another
// process may have written it since it was read (a change made under the lock
// starts from what the file holds). Pending writes went out before the lock.
// The controlling order follows a key that changed meanwhile.
void DBSERVER::Impl::rereadLocked()
{
    if (eof || recno < 1 || recno > count)
        return;
    const QByteArray keyed = orig;   // the record as the order holds it
    loadRecord(recno);
    if (order && keyed.size() == rec.size() && keyed != rec) {
        orig = keyed;
        updateOrderFor();
        orig = rec;
    }
}

// ---------------------------------------------------------------------------

DBSERVER::DBSERVER(const QString& file, std::optional<bool> shared, bool readOnly, const QString& driver)
    : d(std::make_unique<Impl>())
{
    d->quiet = DbQuiet();
    const TellSettledAtEnd tell;
    const ERRORFRAME frame(QStringLiteral("DBSERVER:INIT"),
                           {file, shared.has_value() ? ErrorArg(*shared) : QStringLiteral("NIL"), ErrorArg(readOnly), driver});
    d->q = this;
    const bool wantShared = shared.has_value() ? *shared : !SETEXCLUSIVE();
    if (!driver.isEmpty() && driver.compare(QStringLiteral("DBFNTX"), Qt::CaseInsensitive) != 0) {
        d->status = QStringLiteral("Unknown table driver \"%1\"").arg(driver);
        d->lastError = d->status;
        d->raise(EG_OPEN, 1001, QStringLiteral("OPEN"), QStringLiteral("DBSERVER:INIT"), file, d->status);
        return;
    }
    NETERR(false);
    for (;;) {
        int gencode = EG_OPEN;
        d->sharingRefused = false;
        const Impl::OpenResult r = d->tryOpen(file, wantShared, readOnly, &gencode);
        // An opening retried (the error box answered Retry) that then
        // opened keeps none of the failed try's words.
        if (r == Impl::OpenResult::Ok) {
            d->lastError.clear();
            break;
        }
        d->lastError = d->status;
        if (r == Impl::OpenResult::Sharing) {
            d->sharingRefused = true;
            NETERR(true);           // neither shown nor logged
            return;
        }
        if (r == Impl::OpenResult::Refused)
            return;                 // told once, by the recovery that refused

        const ErrorChoice choice = d->raise(gencode, gencode == EG_CORRUPTION ? 1012 : 1001, QStringLiteral("OPEN"),
                                         QStringLiteral("DBSERVER:INIT"), d->path.isEmpty() ? file : d->path,
                                         d->status, true);
        if (choice != ErrorChoice::Retry)
            return;
    }
    d->goTop();
}

DBSERVER::~DBSERVER()
{
    CLOSE();
}

QString DBSERVER::STATUS() const { return d->status; }
bool DBSERVER::SHARINGREFUSED() const { return !d->open && d->sharingRefused; }
bool DBSERVER::USED() const { return d->open; }
bool DBSERVER::SHARED() const { return d->open && d->shared; }
bool DBSERVER::READONLY() const { return d->open && d->readOnly; }
QString DBSERVER::FULLPATH() const { return d->path; }
QString DBSERVER::LASTERROR() const { return d->lastError; }


bool DBSERVER::CLOSE()
{
    if (!d->open)
        return false;
    bool ok = d->sync();
    ok = d->saveOrder(QStringLiteral("DBSERVER:CLOSE")) && ok;
    d->closeFds();
    d->resetState();
    return ok;
}

bool DBSERVER::RLOCK()
{
    if (!d->open || d->eof)
        return false;
    d->sync();
    if (!d->shared)
        return true;
    if (!d->settleUnits())
        return false;
    const quint32 r = d->recno;
    const LockResult lr = lockRegion(d->fd, true, kLockBase + r, 1);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return d->refuse(lr == LockResult::Busy
                             ? QStringLiteral("%1: record %2 is locked elsewhere").arg(d->fileName()).arg(r)
                             : QStringLiteral("%1: cannot lock record %2: %3").arg(d->fileName()).arg(r).arg(errnoText()));
    }
    // Every other lock of this object is released, the first byte of a file
    // lock (the append lock) included, unless a unit's appends own it: it
    // stays until the unit ends, as UNLOCK keeps it. A length of 0 would mean
    // "to the end of the file" and release the open lock too.
    const off_t from = d->appendLockOwned ? 1 : 0;
    if (off_t(r) > from)
        unlockRegion(d->fd, kLockBase + from, off_t(r) - from);
    if (off_t(r) + 1 < kLockSpan)
        unlockRegion(d->fd, kLockBase + r + 1, kLockSpan - off_t(r) - 1);
    d->flocked = false;
    if (from == 0)
        d->appendsHeldOff = false;
    d->locks = {int(r)};
    d->rereadLocked();
    return true;
}

bool DBSERVER::RLOCK(int recno)
{
    if (!d->open)
        return false;
    d->sync();
    if (recno >= 1 && quint32(recno) > d->count && !d->refreshCount())
        return false;
    if (recno < 1 || quint32(recno) > d->count)
        return d->refuse(QStringLiteral("%1: no record %2 to lock").arg(d->fileName()).arg(recno));
    if (!d->shared)
        return true;
    if (d->locks.contains(recno) || d->flocked)
        return true;
    if (!d->settleUnits())
        return false;
    const LockResult lr = lockRegion(d->fd, true, kLockBase + recno, 1);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return d->refuse(lr == LockResult::Busy
                             ? QStringLiteral("%1: record %2 is locked elsewhere").arg(d->fileName()).arg(recno)
                             : QStringLiteral("%1: cannot lock record %2: %3").arg(d->fileName()).arg(recno).arg(errnoText()));
    }
    d->locks.append(recno);
    if (!d->eof && d->recno == quint32(recno))
        d->rereadLocked();
    return true;
}

bool DBSERVER::FLOCK()
{
    if (!d->open)
        return false;
    d->sync();
    if (!d->shared)
        return true;
    if (!d->settleUnits())
        return false;
    const LockResult lr = lockRegion(d->fd, true, kLockBase, kLockSpan);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return d->refuse(lr == LockResult::Busy
                             ? QStringLiteral("%1: the file cannot be locked: it is locked elsewhere").arg(d->fileName())
                             : QStringLiteral("%1: the file cannot be locked: %2").arg(d->fileName(), errnoText()));
    }
    d->flocked = true;
    d->appendsHeldOff = false;
    d->locks.clear();
    d->rereadLocked();
    return true;
}

bool DBSERVER::UNLOCK()
{
    if (!d->open)
        return false;
    d->sync();
    // The append lock of a unit's appends stays until the unit ends.
    const off_t from = d->appendLockOwned ? 1 : 0;
    if (d->shared)
        unlockRegion(d->fd, kLockBase + from, kLockSpan - from);
    d->letWritersOn();
    d->appendsHeldOff = false;
    d->locks.clear();
    d->flocked = false;
    return true;
}

QList<int> DBSERVER::DBRLOCKLIST() const
{
    QList<int> l = d->locks;
    std::sort(l.begin(), l.end());
    return l;
}

// ---------------------------------------------------------------------------
// Quiet table objects

namespace {
thread_local int quietDepth = 0;
}

DBQUIET::DBQUIET() { ++quietDepth; }
DBQUIET::~DBQUIET() { --quietDepth; }
bool DbQuiet() { return quietDepth > 0; }
