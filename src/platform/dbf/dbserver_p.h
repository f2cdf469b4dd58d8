// Inside the table object DBSERVER (callers include dbf.h): the state of an
// open table and the steps its public methods are built from. The methods are
// spread over files by concern:
//   dbserver.cpp         opening (with the crash recovery of a replacement),
//                        closing, the engine's settings, record and file locks
//   dbserver_fields.cpp  the structure, reading and writing field values,
//                        deleting and recalling
//   dbserver_records.cpp the current record, the read-ahead cache of exclusive
//                        use, the mapping of shared use (filemap.cpp),
//                        navigation, LOCATE and filters
//   dbserver_append.cpp  writing records back, appends (batched under the
//                        append lock), the header's count and date, COMMIT
//   dbserver_memo.cpp    reading and appending memo texts
//   dbserver_putrecord.cpp one change of a record, all or nothing
//   dbserver_order.cpp   the controlling index: building, upkeep on writes,
//                        saving, positions; CREATEINDEX, SETINDEX, CLEARINDEX
//   dbserver_copy.cpp    new files through the atomic pair writer: PACK, ZAP,
//                        COPYTO, CREATE; APPENDFROM
#pragma once

#include "platform/dbf/dbf.h"
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/keyexpr.h"
#include "platform/dbf/ntx.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace cvd::dbfcore {

// How long a shared append or a memo write waits for another process's append lock.
constexpr int kAppendWaitMs = 10000;

inline int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool entryLess(const cvd::ntx::Entry& e, const QByteArray& key, quint32 recno)
{
    const int c = compareKeys(e.key, key);
    return c < 0 || (c == 0 && e.recno < recno);
}

// The controlling order: (key, recno) entries sorted by key bytes, equal keys
// by record number.
struct Order {
    QString path;
    QString keyText;
    std::optional<cvd::KeyExpr> expr;
    bool unique = false;
    QList<cvd::ntx::Entry> entries;
    bool dirty = false;   // the file no longer matches the entries
    bool stale = false;   // a unique order that must be rebuilt before use
    bool rebuildable = false;  // written without forcing it to disk
};

// Settles the dead writers' units of a table (settleUnits, held: the
// descriptors whose writer locks the caller holds), waiting up to waitMs
// while another opener is settling one, as for a lock: told in the status
// bar ("Waiting for <table>, a change left unfinished at another workstation
// being undone …"). afterTry runs after each try with what it came to. The
// last result: Settling only when it stayed so past the wait. *told and
// *readersOut (when given): as settleUnits gives them, from the last try.
Settled settleWaitingTold(const QString& path, const QList<int>& held, int waitMs,
                          const std::function<void(Settled)>& afterTry = {}, QString* told = nullptr,
                          bool* readersOut = nullptr);
// What a read or an opening that gave up past that wait says; `what`: what
// did not happen ("nothing was read", "the table was not opened").
QString settlingOutlastedText(const QString& table, const QString& what);
// The status bar's text while a reader waits for that settling.
QString settlingWaitText(const QString& table);

// The two locks of a shared table that readers hold shared and writers take
// whole, each with its pending and turn bytes (dbfcore.h; the rules are
// crashsafety.h's, section 2): the append lock (appenders; HOLDAPPENDS) and
// the writer lock (writers; HOLDWRITERS). Both are waited for in
// dbserver_unit.cpp.
struct SharedLock {
    off_t lock;
    off_t pending;
    off_t turn;
    bool appends;   // the append lock (else the writer lock)
};
inline constexpr SharedLock kAppendSide{kLockBase, kAppendPendingPos, kAppendTurnPos, true};
inline constexpr SharedLock kWriterSide{kWriterLockPos, kWriterPendingPos, kWriterTurnPos, false};

// Who kept a wait out until it gave up, as the lock's holders were last
// seen: a writer (appender) holding it, readers holding it or waiting their
// turn (a writer's wait) or a writer announced behind them (a reader's
// wait), or holders that could not be asked about (why: the cause).
struct KeptOut {
    enum By { Writer, Readers, Unknown } by = Unknown;
    QString why;
};

// A writer's take of the lock whole, waiting up to waitMs (bounded by
// LockWaitBoundMs, told in the status bar) with its pending byte held, so
// that no reader takes it shared meanwhile. `takesTurn`: a writer that holds
// no part of the lock yet lets readers that waited their turn go first (it
// waits while the turn byte is held); one that holds it shared, or holds
// what such a reader may wait for, passes by it. Busy past the wait: *kept
// says who kept it out.
LockResult takeWhole(int fd, const QString& path, const SharedLock& side, int waitMs, bool takesTurn, KeptOut* kept);
// A reader's shared take of the lock, through its pending byte (busy while
// a writer waits), waiting up to waitMs (bounded, told) with its turn byte
// held shared from its first try that failed. Busy past the wait: *kept
// says who kept it out.
LockResult takeShared(int fd, const QString& path, const SharedLock& side, int waitMs, KeptOut* kept);
// What a wait for the lock that gave up says: of a reader ("nothing was
// read") or a writer ("nothing was written"), the cause as *kept says it.
QString keptOutText(const QString& table, const SharedLock& side, bool reader, const KeptOut& kept);

} // namespace cvd::dbfcore

struct DBSERVER::Impl {
    DBSERVER* q = nullptr;

    // The files (dbserver.cpp)
    bool open = false;
    QString status;
    QString lastError;
    QString path;
    QString memoPath;
    bool shared = true;
    bool readOnly = false;
    int fd = -1;
    int mfd = -1;
    bool fdWritable = false;
    cvd::dbfcore::FileMap map;   // records of shared use (dbserver_records.cpp)

    // The structure (dbserver.cpp, dbserver_fields.cpp)
    cvd::dbfcore::Header hdr;
    QByteArray headerBytes;      // as read (or written) last: rewrites keep everything but count and date
    // The header could not be read again after the table changed under this
    // object (a roll-back, a pack, appends that failed): the count held is
    // not known to be the file's until a read of it succeeds. refreshCount
    // tries again and refuses meanwhile, with the cause kept here.
    bool headerUnread = false;
    quint32 count = 0;
    cvd::dbfcore::FieldLookup byName;          // field names, then aliases
    QList<DATAFIELD> dataFields;
    QStringList aliases;

    // Position and the current record (dbserver_records.cpp), records
    // written back or appended (dbserver_append.cpp)
    quint32 recno = 0;
    bool eof = true;
    bool bof = true;
    QByteArray rec;
    // The current record could not be read from the file (the file and
    // why): rec holds blanks, and its fields answer "not read". Cleared by
    // the next record read and at the end of the table.
    QString recUnread;
    QByteArray orig;             // the record as last read or written (index upkeep)
    QByteArray blank;
    QByteArray cache;            // records read ahead (exclusive use)
    quint32 cacheFirst = 0;
    quint32 cacheCount = 0;
    QByteArray appendBuf;        // appended records not yet written
    quint32 appendFirst = 0;     // the record number of the first of them
    bool dirty = false;
    bool recNew = false;
    int ordPos = -1;

    // Appends: a batch holds the append lock (shared use) until another operation
    bool appendBatch = false;
    bool appendLockOwned = false;
    // HOLDAPPENDS: the append lock held shared for a reader, until UNLOCK
    // (or RLOCK of the current record, FLOCK, or an append of this object,
    // which takes it whole and lets it go at its end).
    bool appendsHeldOff = false;
    bool headerDirty = false;
    bool dateDirty = false;

    // Navigation (dbserver_records.cpp)
    Condition filter;
    Condition locateCond;

    // Locks held by this object (dbserver.cpp)
    QList<int> locks;
    bool flocked = false;

    // The controlling index (dbserver_order.cpp)
    std::optional<cvd::dbfcore::Order> order;

    // PUTRECORD holds the memo file's lock itself while it puts the values
    bool memoLockHeld = false;

    // The unit (DBUNIT) this table is written under, if any (dbserver_unit.cpp)
    cvd::dbfcore::UnitJournal* unit = nullptr;
    // A write of this table that failed while the unit held it (what failed,
    // naming the file and record): the unit can no longer be whole, and its
    // COMMIT refuses. Cleared when a unit begins and when it ends.
    QString unitFailure;
    // The table's writer lock (dbfcore.h), held on fd while this object
    // writes: from a write until the end of sync(), through an append batch,
    // and through a unit; pinned while a change of records keeps it past
    // its own sync (its journal goes after).
    bool writerHeld = false;
    int writerPins = 0;
    // HOLDWRITERS: the writer lock held shared for a reader, until UNLOCK;
    // a write of this object meanwhile takes it whole and gives it back
    // shared (letWriterGo).
    bool writersHeldOff = false;
    // Written since the files were last flushed to the disk: COMMIT flushes
    // only a file that was.
    bool tableUnsynced = false;
    bool memoUnsynced = false;
    // Takes the writer lock (waiting for another writer, told in the status
    // bar) and settles a dead writer's unit of the table first. False, with
    // lastError saying why and nothing written, when the wait gave up or the
    // unit cannot be settled.
    bool holdWriter();
    // The writer locks of several tables (a unit's; one table's for
    // holdWriter), taken in one order for every writer (by the files'
    // numbers, as every workstation sees them), each waited for as for a
    // record lock, a dead writer's unit of any of them settled first. A
    // table in exclusive use needs none: its use is the lock.
    // *refused (when given) is set when a journal that stays kept the writers
    // off: its settling has told it.
    static bool holdWriters(const QList<Impl*>& impls, QString* lastError, int waitMs = cvd::dbfcore::kAppendWaitMs,
                            bool* refused = nullptr);
    // Lets the writer lock go unless a unit, an append batch or a pin keeps it
    // (held shared again while HOLDWRITERS holds it).
    void letWriterGo();
    // Ends HOLDWRITERS' hold.
    void letWritersOn();
    // The object's count, header and mapping read again after a dead
    // writer's unit was rolled back under it. False, lastError naming the
    // file and the cause, when the header or the count cannot be read: what
    // this object held before is not taken for the table's.
    bool afterSettled();
    // The header's first bytes read again into headerBytes (and the count
    // taken from them when `takeCount`). False, lastError naming the file
    // and the cause, with headerUnread set, when the read fails.
    bool readHeaderAgain(bool takeCount);
    // Before-images of the records (and the table's header and size, the
    // memo file's size and header block) for a unit's journal.
    QList<cvd::dbfcore::UnitImage> beforeImages(const QList<int>& recnos, QString* why);
    // Rolls back a dead writer's unit of this table before a read under
    // locks, waiting for another opener that is settling it as for a lock
    // (told in the status bar). False, with lastError saying so and NETERR
    // set, when the settling stayed under way past the wait: nothing may be
    // read then.
    bool settleUnits();
    // writerHeld set or cleared: while this thread holds a writer lock, what
    // a settling tells waits (holdSettleTellings in dbfcore.h).
    void setWriterHeld(bool held);
    // A change of this object's left its journal behind (it could not be
    // put back, or not retired): in exclusive use too, every write settles
    // it first, and is refused while it stays.
    bool unitStays = false;
    // False (lastError saying why) when such a journal keeps the writes of
    // this object in exclusive use off; a shared writer is refused by
    // holdWriter.
    bool exclusiveWriteAllowed();
    // The object's state after its files were put back under it.
    void afterRollBack();

    // A damaged memo or an unreadable record is reported once per object
    bool memoErrorRaised = false;
    bool readErrorRaised = false;

    // ---------------------------------------------------------------- basics

    QString fileName() const { return disk::NameOf(path); }

    void setError(const QString& text) { lastError = text; }

    bool refuse(const QString& text)
    {
        lastError = text;
        return false;
    }

    // A quiet object (opened under DBQUIET) reports its failures through
    // STATUS() and LASTERROR() alone: nothing reaches the error handler.
    bool quiet = false;

    ErrorChoice raise(int gen, int sub, const QString& op, const QString& func, const QString& file,
                      const QString& text, bool canRetry = false, const QStringList& args = {})
    {
        if (quiet)
            return ErrorChoice::Ignore;
        return cvd::dbfcore::raise(gen, sub, op, func, file, text, canRetry, args);
    }

    bool failRaise(int gen, int sub, const QString& op, const QString& func, const QString& file, const QString& text)
    {
        lastError = text;
        raise(gen, sub, op, func, file, text);
        return false;
    }

    // A write of the table that failed (told as failRaise tells it); under a
    // unit it also marks the unit failed.
    bool failWrite(const QString& op, const QString& func, const QString& text)
    {
        if (unit && unitFailure.isEmpty())
            unitFailure = text;
        return failRaise(cvd::dbfcore::EG_WRITE, 1011, op, func, path, text);
    }

    // A write kept off by a dead writer's journal that stays: its settling
    // told that journal once already, so the write keeps the text (LASTERROR,
    // and a unit's failure) and tells nothing more. Any other failure to hold
    // the writer lock is told as failWrite tells it.
    bool holdRefusalTold = false;
    bool failHold(const QString& op, const QString& func, const QString& text)
    {
        if (!holdRefusalTold)
            return failWrite(op, func, text);
        holdRefusalTold = false;
        if (unit && unitFailure.isEmpty())
            unitFailure = text;
        lastError = text;
        return false;
    }

    // A write refused because an invariant of the engine does not hold
    // (DBF_INVARIANT in dbfcore.h): nothing was written.
    bool refuseBroken(const char* what, const QString& func)
    {
        const QString text = QStringLiteral("%1: internal check failed (%2); nothing was written")
                                 .arg(path, QString::fromLatin1(what));
        if (unit && unitFailure.isEmpty())
            unitFailure = text;
        return failRaise(cvd::dbfcore::EG_CORRUPTION, 1099, QStringLiteral("WRITE"), func, path, text);
    }

    off_t recOffset(quint32 r) const { return off_t(hdr.headerLen) + off_t(r - 1) * hdr.recordLen; }

    int fieldIndex(QStringView name) const { return byName.find(name); }
    FieldRead fieldValue(int i);   // dbserver_fields.cpp
    FieldRead otherValue(const cvd::dbfcore::Field& f);
    FieldRead notOpen() const;

    // ---------------------------------------------------------------- opening and closing (dbserver.cpp)

    // Refused: a journal beside the table keeps it closed, and was told.
    enum class OpenResult { Ok, Sharing, Failed, Refused };
    bool sharingRefused = false;   // the opening's last result was Sharing (SHARINGREFUSED)

    void buildLookup();
    QList<cvd::KeyField> keyFields() const;
    OpenResult tryOpen(const QString& file, bool wantShared, bool wantReadOnly, int* gencode);
    void closeFds();
    void resetState();
    void rereadLocked();

    // ---------------------------------------------------------------- the current record and navigation (dbserver_records.cpp)

    void goEof(bool alsoBof);
    bool fromCache(quint32 r);
    void cacheWrote(quint32 r);
    bool loadRecord(quint32 r);
    // The count of a shared table read again from its header (other
    // processes append). False, lastError naming the file and the cause, when
    // the count or the file's size cannot be read: the count held stays, and
    // may be behind the file's, so whatever needed the count refuses (a read
    // is refused and told by countUnread, an append or a write refuses).
    [[nodiscard]] bool refreshCount();
    // A read refused because the count cannot be read (refreshCount failed):
    // told through the error handler with the file and the cause (once per
    // object, as a record that cannot be read is), lastError kept; false.
    bool countUnread(const QString& func);
    bool countErrorRaised = false;
    // findVisible: the count, needed to go on, could not be read.
    static constexpr int kCountUnread = -2;
    bool visibleNow();
    int findVisible(int pos, int dir);
    bool goTop();
    bool goBottom();
    bool skip(int n);

    // Calls fn(recno, bytes) for records from..to in record order, reading
    // large chunks. False on a read error.
    template <typename F>
    bool scanRecords(quint32 from, quint32 to, F fn)
    {
        if (from > to)
            return true;
        const qint64 rl = hdr.recordLen;
        const quint32 per = quint32(std::max<qint64>(1, (1 << 20) / rl));
        QByteArray buf;
        for (quint32 r = from; r <= to;) {
            const quint32 n = std::min<quint32>(per, to - r + 1);
            buf.resize(qsizetype(n * rl));
            if (!disk::ReadExactly(fd, buf.data(), buf.size(), recOffset(r), path).isYes()) {
                lastError = QStringLiteral("%1: cannot read records %2 to %3").arg(path).arg(r).arg(r + n - 1);
                cvd::dbfcore::raise(cvd::dbfcore::EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:SCAN"),
                                    path, lastError);
                return false;
            }
            for (quint32 i = 0; i < n; ++i)
                if (!fn(r + i, buf.constData() + i * rl))
                    return true;
            if (r + n < r)
                break;
            r += n;
        }
        return true;
    }

    // ---------------------------------------------------------------- writes and appends (dbserver_append.cpp)

    void writeDateOnly();
    bool writeHeaderCount();
    bool flush();
    bool writeAppends();
    quint32 countInFile();
    void dropUncounted(quint32 keep);
    // The append lock of shared use (waited for as an append waits), taken
    // before the writer lock on every path; let go again.
    bool holdAppendLock(int waitMs = cvd::dbfcore::kAppendWaitMs);
    void letAppendLockGo();
    // The append locks of `appending`, then the writer locks of `writers`
    // (holdWriters), never waiting for either while holding the other.
    static bool holdAppendsThenWriters(const QList<Impl*>& appending, const QList<Impl*>& writers, QString* lastError);
    bool sync();

    // ---------------------------------------------------------------- one change of a record (dbserver_putrecord.cpp)

    bool putRecordNow(QString* why, bool* restored = nullptr, bool durable = true);
    void dropChange();
    // PUTRECORD (current: the one change is the current record as it
    // stands, appended or not) and PUTRECORDS (records by number, each read
    // first); lastWrite says what a failure left.
    bool putChanges(const RECORDCHANGES& changes, bool current, const QString& func);
    WRITEOUTCOME lastWrite;

    // ---------------------------------------------------------------- memo texts (dbserver_memo.cpp)

    // *damaged (when given): the failure is a pointer that leads to no text
    // (past the end of the file, or no block number), not a read that failed.
    QByteArray memoBytes(const char* record, const cvd::dbfcore::Field& f, quint32 r, bool report, bool* failed = nullptr,
                         bool* damaged = nullptr);
    quint32 writeMemo(const QByteArray& text, int targetFd, const QString& targetPath, bool lock);

    // ---------------------------------------------------------------- the controlling index (dbserver_order.cpp)

    QByteArray evalKey(const cvd::KeyExpr& expr, const char* record) const;
    void ensureOrder();
    // *whole (when given): false when records could not be read (the
    // entries then miss them; lastError says why).
    QList<cvd::ntx::Entry> buildEntries(const cvd::KeyExpr& expr, bool unique, bool* whole = nullptr);
    int findEntry(const QByteArray& key, quint32 r) const;
    int lowerBound(const QByteArray& key, quint32 r) const;
    void updateOrderFor();
    bool saveOrder(const QString& func);
    bool orderSavedElsewhere(const QString& target, const QString& func, bool* save);
    int locatePos(bool* exact);

    int ordSize() const { return order ? int(order->entries.size()) : int(count); }

    quint32 ordRec(int pos) const { return order ? order->entries.at(pos).recno : quint32(pos) + 1; }

    // ---------------------------------------------------------------- new files and copies (dbserver_copy.cpp)

    template <typename F>
    bool visitVisible(F fn);
    template <typename Feed>
    bool writeTable(const QString& target, const QString& memoTarget, const char* hookPrefix, Feed feed,
                    quint32* written, int* keepFd, QString* why, bool* busy = nullptr, bool* pending = nullptr);
    bool adoptNewFiles(int newFd, quint32 newCount, const QString& func);
};
