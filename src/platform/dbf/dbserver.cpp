// The table object DBSERVER: a dBASE III table with its memo file, record
// navigation in natural or index order, changes, locks, copies and indexes.
#include "platform/dbf/dbf.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/keyexpr.h"
#include "platform/dbf/ntx.h"
#include "platform/files/files.h"
#include "platform/sys/cp1252.h"
#include "platform/sys/error.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

std::atomic<bool> gHideDeleted{true};
std::atomic<bool> gExclusive{false};
std::atomic<bool> gNetErr{false};

constexpr int kAppendWaitMs = 10000;
constexpr qint64 kWholeTableInMemory = 256LL * 1024 * 1024;

int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The number a value holds; the usual types without Qt's general conversion.
bool numberOf(const QVariant& value, double* out)
{
    const void* p = value.constData();
    switch (value.typeId()) {
    case QMetaType::Double: *out = *static_cast<const double*>(p); return true;
    case QMetaType::Int: *out = *static_cast<const int*>(p); return true;
    case QMetaType::UInt: *out = *static_cast<const uint*>(p); return true;
    case QMetaType::LongLong: *out = double(*static_cast<const qlonglong*>(p)); return true;
    case QMetaType::ULongLong: *out = double(*static_cast<const qulonglong*>(p)); return true;
    case QMetaType::Float: *out = *static_cast<const float*>(p); return true;
    case QMetaType::Bool: *out = *static_cast<const bool*>(p) ? 1.0 : 0.0; return true;
    default: {
        bool ok = false;
        *out = value.toDouble(&ok);
        return ok;
    }
    }
}

bool entryLess(const cvd::ntx::Entry& e, const QByteArray& key, quint32 recno)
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
};

} // namespace

void SETDELETED(bool hide) { gHideDeleted = hide; }
bool SETDELETED() { return gHideDeleted; }
void SETEXCLUSIVE(bool on) { gExclusive = on; }
bool SETEXCLUSIVE() { return gExclusive; }
bool NETERR() { return gNetErr; }
void NETERR(bool flag) { gNetErr = flag; }

struct DBSERVER::Impl {
    DBSERVER* q = nullptr;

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

    Header hdr;
    QByteArray headerBytes;      // as read (or written) last: rewrites keep everything but count and date
    quint32 count = 0;
    FieldLookup byName;          // field names, then aliases
    QList<DATAFIELD> dataFields;
    QStringList aliases;

    // Position and the current record
    quint32 recno = 0;
    bool eof = true;
    bool bof = true;
    QByteArray rec;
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
    bool headerDirty = false;
    bool dateDirty = false;

    Condition filter;
    Condition locateCond;

    QList<int> locks;
    bool flocked = false;

    std::optional<Order> order;
    bool memoErrorRaised = false;
    bool readErrorRaised = false;

    // ---------------------------------------------------------------- basics

    QString fileName() const { return QFileInfo(path).fileName(); }

    void setError(const QString& text) { lastError = text; }

    bool refuse(const QString& text)
    {
        lastError = text;
        return false;
    }

    bool failRaise(int gen, int sub, const QString& op, const QString& func, const QString& file, const QString& text)
    {
        lastError = text;
        raise(gen, sub, op, func, file, text);
        return false;
    }

    off_t recOffset(quint32 r) const { return off_t(hdr.headerLen) + off_t(r - 1) * hdr.recordLen; }

    int fieldIndex(QStringView name) const { return byName.find(name); }

    void buildLookup()
    {
        byName.clear();
        for (int i = 0; i < hdr.fields.size(); ++i)
            byName.add(hdr.fields.at(i).name, i);
        for (int i = 0; i < aliases.size(); ++i)
            byName.add(aliases.at(i), i);
    }

    QList<cvd::KeyField> keyFields() const
    {
        QList<cvd::KeyField> out;
        for (const Field& f : hdr.fields)
            out.append(cvd::KeyField{f.name, QChar(f.type), f.len, f.dec});
        return out;
    }

    QByteArray evalKey(const cvd::KeyExpr& expr, const char* record) const
    {
        QByteArray key = expr.evaluate([this, record](const QString& name) -> QByteArray {
            const int i = fieldIndex(name);
            if (i < 0)
                return QByteArray();
            const Field& f = hdr.fields.at(i);
            return QByteArray::fromRawData(record + f.offset, f.len);
        });
        key.detach();   // a key that is one field may still point into the record
        return key;
    }

    // ---------------------------------------------------------------- opening

    enum class OpenResult { Ok, Sharing, Failed };

    OpenResult tryOpen(const QString& file, bool wantShared, bool wantReadOnly, int* gencode)
    {
        *gencode = EG_OPEN;
        path = resolveTableName(file, QStringLiteral(".dbf"));
        if (path.isEmpty()) {
            status = QStringLiteral("Invalid table name: \"%1\"").arg(file);
            return OpenResult::Failed;
        }
        PairWriter::recover(path);
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            status = QStringLiteral("%1: %2").arg(path, errnoText());
            return OpenResult::Failed;
        }
        if (!S_ISREG(st.st_mode)) {
            status = QStringLiteral("%1: not a file").arg(path);
            return OpenResult::Failed;
        }
        const bool canWrite = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
        if (!wantReadOnly && !canWrite) {
            status = QStringLiteral("%1: cannot open for writing: %2").arg(path, errnoText());
            return OpenResult::Failed;
        }
        for (int attempt = 0;; ++attempt) {
            fd = openFile(path, canWrite ? O_RDWR : O_RDONLY);
            if (fd < 0) {
                status = QStringLiteral("%1: %2").arg(path, errnoText());
                return OpenResult::Failed;
            }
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
            // open and the lock: then open the new one.
            struct stat a, b;
            if (::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0
                && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
                break;
            closeFds();
            if (attempt >= 5) {
                status = QStringLiteral("%1 keeps being replaced while it is opened").arg(path);
                return OpenResult::Failed;
            }
        }
        shared = wantShared;
        readOnly = wantReadOnly;

        const qint64 size = fileSizeOf(fd);
        QByteArray head(int(std::min<qint64>(size, 4096)), '\0');
        if (!preadAll(fd, head.data(), head.size(), 0)) {
            status = QStringLiteral("%1: cannot read the header: %2").arg(path, errnoText());
            closeFds();
            *gencode = EG_READ;
            return OpenResult::Failed;
        }
        QString why;
        int needed = 0;
        std::optional<Header> h = parseHeader(head, size, &why, &needed);
        if (!h && needed > 0) {
            head.resize(needed);
            if (!preadAll(fd, head.data(), needed, 0)) {
                status = QStringLiteral("%1: cannot read the header: %2").arg(path, errnoText());
                closeFds();
                *gencode = EG_READ;
                return OpenResult::Failed;
            }
            h = parseHeader(head, size, &why, &needed);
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
            memoPath = memoPathFor(path);
            mfd = openFile(memoPath, fdWritable ? O_RDWR : O_RDONLY);
            if (mfd < 0) {
                status = QStringLiteral("%1: the memo file %2 cannot be opened: %3").arg(path, memoPath, errnoText());
                closeFds();
                return OpenResult::Failed;
            }
            const qint64 msize = fileSizeOf(mfd);
            if (msize < 4) {
                status = QStringLiteral("%1: the memo file %2 is too short (%3 bytes)").arg(path, memoPath).arg(msize);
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

    void closeFds()
    {
        if (fd >= 0)
            ::close(fd);
        if (mfd >= 0)
            ::close(mfd);
        fd = mfd = -1;
    }

    void resetState()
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
        appendBatch = appendLockOwned = headerDirty = dateDirty = false;
        filter = nullptr;
        locateCond = nullptr;
        locks.clear();
        flocked = false;
        order.reset();
    }

    // ---------------------------------------------------------------- records

    void goEof(bool alsoBof)
    {
        recno = count + 1;
        rec = blank;
        orig = blank;
        dirty = recNew = false;
        eof = true;
        bof = alsoBof;
        ordPos = -1;
    }

    // Exclusive use only (nobody else writes the file): a window of records
    // read ahead, kept current by this object's own writes.
    bool fromCache(quint32 r)
    {
        if (shared)
            return false;
        const int rl = hdr.recordLen;
        if (cacheCount == 0 || r < cacheFirst || r >= cacheFirst + cacheCount) {
            const quint32 per = quint32(std::max(1, (64 << 10) / rl));
            // Going backwards: the window ends at r; otherwise it starts there.
            quint32 first = (r < cacheFirst && r + per > cacheFirst && r >= per) ? r - per + 1 : r;
            if (first < 1)
                first = 1;
            if (first > count)
                return false;
            const quint32 n = std::min<quint32>(per, count - first + 1);
            cache.resize(qsizetype(n) * rl);
            const qint64 got = preadSome(fd, cache.data(), cache.size(), recOffset(first));
            if (got < rl) {
                cacheCount = 0;
                return false;
            }
            cacheFirst = first;
            cacheCount = quint32(got / rl);
            if (r < cacheFirst || r >= cacheFirst + cacheCount)
                return false;
        }
        std::memcpy(rec.data(), cache.constData() + qsizetype(r - cacheFirst) * rl, rl);
        return true;
    }

    void cacheWrote(quint32 r)
    {
        if (cacheCount && r >= cacheFirst && r < cacheFirst + cacheCount)
            std::memcpy(cache.data() + qsizetype(r - cacheFirst) * hdr.recordLen, rec.constData(), hdr.recordLen);
    }

    bool loadRecord(quint32 r)
    {
        rec.resize(hdr.recordLen);
        recno = r;
        eof = false;
        dirty = recNew = false;
        if (fromCache(r)) {
            if (order)
                orig = rec;
            return true;
        }
        errno = 0;
        if (!preadAll(fd, rec.data(), hdr.recordLen, recOffset(r))) {
            const QString text = QStringLiteral("%1: cannot read record %2: %3")
                                     .arg(path).arg(r).arg(errno ? errnoText() : QStringLiteral("the file is too short"));
            rec = blank;
            lastError = text;
            if (!readErrorRaised) {
                readErrorRaised = true;
                raise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:GOTO"), path, text);
            }
            if (order)
                orig = rec;
            return false;
        }
        if (order)
            orig = rec;
        return true;
    }

    void writeDateOnly()
    {
        char h[32];
        std::memcpy(h, headerBytes.constData(), 32);
        putCountAndDate(h, count);
        if (std::memcmp(h + 1, headerBytes.constData() + 1, 3) != 0) {
            if (pwriteAll(fd, h + 1, 3, 1))
                std::memcpy(headerBytes.data() + 1, h + 1, 3);
        }
        dateDirty = false;
    }

    bool writeHeaderCount()
    {
        char h[32];
        std::memcpy(h, headerBytes.constData(), 32);
        putCountAndDate(h, count);
        if (!pwriteAll(fd, h + 1, 7, 1))
            return failRaise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), path,
                             QStringLiteral("%1: cannot write the header: %2").arg(path, errnoText()));
        std::memcpy(headerBytes.data() + 1, h + 1, 7);
        headerDirty = false;
        dateDirty = false;
        return true;
    }

    bool flush()
    {
        if (!dirty || !open)
            return true;
        if (order)
            updateOrderFor();
        if (recNew) {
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
        const bool ok = pwriteAll(fd, rec.constData(), rec.size(), recOffset(recno));
        cacheWrote(recno);
        dirty = false;
        dateDirty = true;
        if (order)
            orig = rec;
        if (!ok)
            return failRaise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:COMMIT"), path,
                             QStringLiteral("%1: cannot write record %2: %3").arg(path).arg(recno).arg(errnoText()));
        return true;
    }

    // Writes the gathered appended records (with the end-of-file mark when
    // the last of them is the last record).
    bool writeAppends()
    {
        if (appendBuf.isEmpty())
            return true;
        const quint32 n = quint32(appendBuf.size() / hdr.recordLen);
        cacheCount = 0;
        if (appendFirst + n - 1 == count)
            appendBuf.append('\x1A');
        const bool ok = pwriteAll(fd, appendBuf.constData(), appendBuf.size(), recOffset(appendFirst));
        const quint32 first = appendFirst;
        appendBuf.resize(0);
        if (!ok)
            return failRaise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:APPEND"), path,
                             QStringLiteral("%1: cannot write records %2 to %3: %4")
                                 .arg(path).arg(first).arg(first + n - 1).arg(errnoText()));
        for (quint32 i = 0; i < n; ++i)
            testHook("append:record-written");
        return true;
    }

    // Ends what is pending: the current record, an append batch, the header.
    bool sync()
    {
        if (!open)
            return false;
        bool ok = flush();
        ok = writeAppends() && ok;
        if (headerDirty)
            ok = writeHeaderCount() && ok;
        else if (dateDirty && !readOnly)
            writeDateOnly();
        if (appendLockOwned)
            unlockRegion(fd, kLockBase, 1);
        appendLockOwned = false;
        appendBatch = false;
        return ok;
    }

    // Shared use: other processes may have appended.
    void refreshCount()
    {
        if (!open || !shared || appendBatch)
            return;
        char b[4];
        if (!preadAll(fd, b, 4, 4))
            return;
        const uchar* u = reinterpret_cast<const uchar*>(b);
        const quint32 c = quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
        if (c == count)
            return;
        const qint64 size = fileSizeOf(fd);
        if (size >= 0 && qint64(hdr.headerLen) + qint64(c) * hdr.recordLen <= size) {
            const bool atEof = eof;
            count = c;
            if (atEof)
                recno = count + 1;
        }
    }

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
            if (!preadAll(fd, buf.data(), buf.size(), recOffset(r))) {
                lastError = QStringLiteral("%1: cannot read records %2 to %3").arg(path).arg(r).arg(r + n - 1);
                raise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:SCAN"), path, lastError);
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

    // ---------------------------------------------------------------- memo

    // The memo text of field f in a record; empty, with *failed set (when
    // given), when the pointer is garbage or the text cannot be read.
    QByteArray memoBytes(const char* record, const Field& f, quint32 r, bool report, bool* failed = nullptr)
    {
        if (failed)
            *failed = false;
        if (mfd < 0)
            return QByteArray();
        const qint64 block = parseMemoPointer(record + f.offset, f.len);
        if (block == 0)
            return QByteArray();
        QString why;
        QByteArray text;
        const QString where = r ? QStringLiteral("the memo field %1 of record %2").arg(f.name).arg(r)
                                : QStringLiteral("the memo field %1").arg(f.name);
        if (block < 0)
            why = QStringLiteral("%1 holds no block number").arg(where);
        else if (!readMemo(mfd, quint32(block), &text, &why))
            why = QStringLiteral("%1: %2").arg(where, why);
        if (!why.isEmpty()) {
            if (failed)
                *failed = true;
            lastError = QStringLiteral("%1: %2").arg(memoPath, why);
            if (report && !memoErrorRaised) {
                memoErrorRaised = true;
                raise(EG_CORRUPTION, 1012, QStringLiteral("READ"), QStringLiteral("DBSERVER:FIELDGET"), memoPath, lastError);
            }
            return QByteArray();
        }
        return text;
    }

    // Appends a memo text to the memo file; the block number, 0 on failure.
    quint32 writeMemo(const QByteArray& text, int targetFd, const QString& targetPath, bool lock)
    {
        const QByteArray blocks = memoBlocks(text);
        if (lock && lockRegionWait(targetFd, true, kLockBase, 1, kAppendWaitMs) != LockResult::Ok) {
            lastError = QStringLiteral("%1: the memo file is locked elsewhere").arg(targetPath);
            NETERR(true);
            return 0;
        }
        auto done = [&](quint32 v) {
            if (lock)
                unlockRegion(targetFd, kLockBase, 1);
            return v;
        };
        char hb[4];
        const qint64 size = fileSizeOf(targetFd);
        quint32 next = 1;
        if (preadAll(targetFd, hb, 4, 0)) {
            const uchar* u = reinterpret_cast<const uchar*>(hb);
            next = quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
        }
        // The next block is where the file ends: never over blocks that exist,
        // and never far beyond the end, whatever a damaged header says.
        const qint64 used = (std::max<qint64>(size, kMemoBlock) + kMemoBlock - 1) / kMemoBlock;
        if (qint64(next) != used)
            next = quint32(used);
        const qint64 after = qint64(next) + blocks.size() / kMemoBlock;
        if (after > 0xFFFFFFFFLL) {
            lastError = QStringLiteral("%1: the memo file is full").arg(targetPath);
            return done(0);
        }
        char nb[4];
        for (int i = 0; i < 4; ++i)
            nb[i] = static_cast<char>((quint32(after) >> (8 * i)) & 0xFF);
        if (!pwriteAll(targetFd, blocks.constData(), blocks.size(), off_t(next) * kMemoBlock)
            || !pwriteAll(targetFd, nb, 4, 0)) {
            lastError = QStringLiteral("%1: cannot write: %2").arg(targetPath, errnoText());
            raise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:FIELDPUT"), targetPath, lastError);
            return done(0);
        }
        return done(next);
    }

    // ---------------------------------------------------------------- order

    void ensureOrder()
    {
        if (order && order->stale) {
            order->entries = buildEntries(*order->expr, order->unique);
            order->stale = false;
            order->dirty = true;
            ordPos = -1;
        }
    }

    QList<cvd::ntx::Entry> buildEntries(const cvd::KeyExpr& expr, bool unique)
    {
        QList<cvd::ntx::Entry> entries;
        entries.reserve(count);
        const bool hide = SETDELETED();
        scanRecords(1, count, [&](quint32 r, const char* p) {
            if (!(hide && p[0] == '*'))
                entries.append(cvd::ntx::Entry{evalKey(expr, p), r});
            return true;
        });
        std::stable_sort(entries.begin(), entries.end(), [](const cvd::ntx::Entry& a, const cvd::ntx::Entry& b) {
            return compareKeys(a.key, b.key) < 0;
        });
        if (unique && !entries.isEmpty()) {
            QList<cvd::ntx::Entry> kept;
            kept.reserve(entries.size());
            for (const auto& e : entries)
                if (kept.isEmpty() || compareKeys(kept.last().key, e.key) != 0)
                    kept.append(e);
            entries = std::move(kept);
        }
        return entries;
    }

    int findEntry(const QByteArray& key, quint32 r) const
    {
        const auto& es = order->entries;
        auto it = std::lower_bound(es.begin(), es.end(), 0, [&](const cvd::ntx::Entry& e, int) {
            return entryLess(e, key, r);
        });
        if (it != es.end() && it->recno == r && compareKeys(it->key, key) == 0)
            return int(it - es.begin());
        return -1;
    }

    int lowerBound(const QByteArray& key, quint32 r) const
    {
        const auto& es = order->entries;
        auto it = std::lower_bound(es.begin(), es.end(), 0, [&](const cvd::ntx::Entry& e, int) {
            return entryLess(e, key, r);
        });
        return int(it - es.begin());
    }

    // Keeps the order current when the current record is written.
    void updateOrderFor()
    {
        if (!order || order->stale)
            return;
        if (!recNew && rec == orig)
            return;
        const QByteArray newKey = evalKey(*order->expr, rec.constData());
        const QByteArray oldKey = orig.size() == rec.size() ? evalKey(*order->expr, orig.constData()) : newKey;
        if (order->unique) {
            const bool deletedChanged = orig.isEmpty() || orig.at(0) != rec.at(0);
            if (recNew || deletedChanged || compareKeys(oldKey, newKey) != 0) {
                order->stale = true;
                order->dirty = true;
                ordPos = -1;
            }
            return;
        }
        const int at = findEntry(oldKey, recno);
        if (at >= 0 && compareKeys(oldKey, newKey) == 0)
            return;
        if (at >= 0)
            order->entries.removeAt(at);
        const int pos = lowerBound(newKey, recno);
        order->entries.insert(pos, cvd::ntx::Entry{newKey, recno});
        order->dirty = true;
        ordPos = pos;
    }

    bool saveOrder(const QString& func)
    {
        if (!order || !order->dirty)
            return true;
        ensureOrder();
        QString why;
        if (!cvd::ntx::write(order->path, order->keyText, order->expr->keyLength(), order->expr->keyDecimals(),
                             order->unique, order->entries, &why))
            return failRaise(EG_WRITE, 1021, QStringLiteral("INDEX"), func, order->path,
                             QStringLiteral("%1: cannot write the index: %2").arg(order->path, why));
        order->dirty = false;
        return true;
    }

    int ordSize() const { return order ? int(order->entries.size()) : int(count); }

    quint32 ordRec(int pos) const { return order ? order->entries.at(pos).recno : quint32(pos) + 1; }

    // The position of the current record in the order; *exact false when the
    // record has no entry (the position is then where it would stand).
    int locatePos(bool* exact)
    {
        if (!order) {
            *exact = !eof;
            return eof ? int(count) : int(recno) - 1;
        }
        ensureOrder();
        const auto& es = order->entries;
        if (eof) {
            *exact = false;
            return int(es.size());
        }
        if (ordPos >= 0 && ordPos < es.size() && es.at(ordPos).recno == recno) {
            *exact = true;
            return ordPos;
        }
        const QByteArray key = evalKey(*order->expr, rec.constData());
        const int lb = lowerBound(key, recno);
        if (lb < es.size() && es.at(lb).recno == recno) {
            *exact = true;
            ordPos = lb;
            return lb;
        }
        for (int i = 0; i < es.size(); ++i) {
            if (es.at(i).recno == recno) {
                *exact = true;
                ordPos = i;
                return i;
            }
        }
        *exact = false;
        return lb;
    }

    bool visibleNow()
    {
        if (SETDELETED() && !rec.isEmpty() && rec.at(0) == '*')
            return false;
        if (filter && !filter(*q))
            return false;
        return true;
    }

    // The first visible position from pos in direction dir (+1/-1); the
    // record there becomes current. -1 when there is none.
    int findVisible(int pos, int dir)
    {
        for (;;) {
            if (pos < 0)
                return -1;
            if (pos >= ordSize()) {
                if (dir > 0 && !order && shared) {
                    const quint32 before = count;
                    refreshCount();
                    if (count != before && pos < ordSize())
                        continue;
                }
                return -1;
            }
            const quint32 r = ordRec(pos);
            if (r >= 1 && r <= count) {
                loadRecord(r);
                ordPos = order ? pos : -1;
                if (visibleNow())
                    return pos;
            }
            pos += dir;
        }
    }

    bool goTop()
    {
        refreshCount();
        ensureOrder();
        if (findVisible(0, +1) < 0) {
            goEof(true);
            return true;
        }
        eof = bof = false;
        return true;
    }

    bool goBottom()
    {
        refreshCount();
        ensureOrder();
        if (findVisible(ordSize() - 1, -1) < 0) {
            goEof(true);
            return true;
        }
        eof = bof = false;
        return true;
    }

    bool skip(int n)
    {
        if (n == 0) {
            if (!eof)
                loadRecord(recno);
            return true;
        }
        ensureOrder();
        if (n > 0) {
            bof = false;
            if (eof) {
                refreshCount();
                if (!order && recno <= count) {
                    // other processes appended while we stood at the end: stay at the end
                    recno = count + 1;
                }
                return true;
            }
            for (int i = 0; i < n; ++i) {
                bool exact = false;
                const int p = locatePos(&exact);
                if (findVisible(exact ? p + 1 : p, +1) < 0) {
                    goEof(false);
                    break;
                }
            }
            return true;
        }
        qint64 steps = -qint64(n);   // -n overflows for INT_MIN
        if (eof) {
            refreshCount();
            if (findVisible(ordSize() - 1, -1) < 0) {
                goEof(true);
                return true;
            }
            eof = bof = false;
            --steps;
        }
        bof = false;
        for (qint64 i = 0; i < steps; ++i) {
            bool exact = false;
            const int p = locatePos(&exact);
            if (findVisible(p - 1, -1) < 0) {
                if (findVisible(0, +1) < 0) {
                    goEof(true);
                    return true;
                }
                eof = false;
                bof = true;
                break;
            }
        }
        return true;
    }

    // Visits the visible records in the controlling order without moving the
    // current record when no filter is set (with a filter the records are made
    // current in turn, then the position is restored). fn(recno, bytes) -> continue?
    template <typename F>
    bool visitVisible(F fn)
    {
        ensureOrder();
        const bool hide = SETDELETED();
        if (filter) {
            const quint32 savedRec = recno;
            const bool savedEof = eof, savedBof = bof;
            const int savedPos = ordPos;
            goTop();
            while (!eof) {
                if (!fn(recno, rec.constData()))
                    break;
                skip(1);
            }
            if (savedEof || savedRec < 1 || savedRec > count) {
                goEof(savedBof);
            } else {
                loadRecord(savedRec);
                ordPos = savedPos;
                eof = false;
                bof = savedBof;
            }
            return true;
        }
        if (!order) {
            return scanRecords(1, count, [&](quint32 r, const char* p) {
                if (hide && p[0] == '*')
                    return true;
                return fn(r, p);
            });
        }
        const qint64 dataSize = qint64(count) * hdr.recordLen;
        QByteArray all;
        if (dataSize <= kWholeTableInMemory) {
            all.resize(qsizetype(dataSize));
            if (!preadAll(fd, all.data(), dataSize, hdr.headerLen))
                return failRaise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:COPYTO"), path,
                                 QStringLiteral("%1: cannot read the records: %2").arg(path, errnoText()));
        }
        QByteArray one(hdr.recordLen, ' ');
        const auto entries = order->entries;   // fn may not change the order, but be safe
        for (const auto& e : entries) {
            if (e.recno < 1 || e.recno > count)
                continue;
            const char* p;
            if (!all.isEmpty()) {
                p = all.constData() + qint64(e.recno - 1) * hdr.recordLen;
            } else {
                if (!preadAll(fd, one.data(), one.size(), recOffset(e.recno)))
                    return failRaise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:COPYTO"), path,
                                     QStringLiteral("%1: cannot read record %2").arg(path).arg(e.recno));
                p = one.constData();
            }
            if (hide && p[0] == '*')
                continue;
            if (!fn(e.recno, p))
                break;
        }
        return true;
    }

    // Writes a new table of this structure (and a new memo) at target through
    // the atomic pair writer; `records` yields the records to write. On
    // success, when keepFd is given, the new table's descriptor (holding an
    // exclusive open lock) is handed back.
    template <typename Feed>
    bool writeTable(const QString& target, const QString& memoTarget, const char* hookPrefix, Feed feed,
                    quint32* written, int* keepFd, QString* why)
    {
        PairWriter w(target, memoTarget);
        if (!w.begin(why))
            return false;
        const int tfd = w.tableFd();
        const int nfd = w.memoFd();
        const int hlen = hdr.headerLen;
        const int rl = hdr.recordLen;
        quint32 n = 0;
        quint32 nextBlock = 1;
        QByteArray out;
        off_t outPos = hlen;
        QByteArray memoOut;
        off_t memoPos = kMemoBlock;
        bool ok = true;
        auto flushOut = [&]() {
            if (!out.isEmpty()) {
                if (!pwriteAll(tfd, out.constData(), out.size(), outPos)) {
                    *why = QStringLiteral("cannot write %1: %2").arg(target, errnoText());
                    ok = false;
                }
                outPos += out.size();
                out.clear();
            }
            if (!memoOut.isEmpty()) {
                if (!pwriteAll(nfd, memoOut.constData(), memoOut.size(), memoPos)) {
                    *why = QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText());
                    ok = false;
                }
                memoPos += memoOut.size();
                memoOut.clear();
            }
        };
        QByteArray one(rl, ' ');
        auto add = [&](const char* p) {
            if (!ok)
                return false;
            std::memcpy(one.data(), p, rl);
            if (nfd >= 0) {
                for (const Field& f : hdr.fields) {
                    if (f.type != 'M')
                        continue;
                    // A memo text that cannot be read stops the copy: the
                    // new files would silently lack it.
                    bool unreadable = false;
                    const QByteArray text = memoBytes(p, f, 0, false, &unreadable);
                    if (unreadable) {
                        *why = lastError;
                        ok = false;
                        return false;
                    }
                    if (text.isEmpty()) {
                        formatMemoPointer(0, one.data() + f.offset, f.len);
                        continue;
                    }
                    const QByteArray blocks = memoBlocks(text);
                    formatMemoPointer(nextBlock, one.data() + f.offset, f.len);
                    nextBlock += quint32(blocks.size() / kMemoBlock);
                    memoOut.append(blocks);
                }
            } else {
                for (const Field& f : hdr.fields)
                    if (f.type == 'M')
                        formatMemoPointer(0, one.data() + f.offset, f.len);
            }
            out.append(one);
            ++n;
            if (out.size() >= (1 << 20) || memoOut.size() >= (1 << 20))
                flushOut();
            return ok;
        };
        if (!feed(add))
            ok = false;
        if (ok) {
            out.append('\x1A');
            flushOut();
        }
        if (!ok) {
            if (why->isEmpty())
                *why = lastError;
            w.abort();
            return false;
        }
        testHook((QByteArray(hookPrefix) + ":records-written").constData());
        QByteArray head = headerBytes;
        head[0] = static_cast<char>(hdr.hasMemo() ? 0x83 : 0x03);
        putCountAndDate(head.data(), n);
        if (!pwriteAll(tfd, head.constData(), head.size(), 0)) {
            *why = QStringLiteral("cannot write %1: %2").arg(target, errnoText());
            w.abort();
            return false;
        }
        if (nfd >= 0) {
            const QByteArray mh = memoHeader(nextBlock);
            if (!pwriteAll(nfd, mh.constData(), mh.size(), 0)) {
                *why = QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText());
                w.abort();
                return false;
            }
        }
        testHook((QByteArray(hookPrefix) + ":files-written").constData());
        if (!w.commit(why))
            return false;
        if (keepFd)
            *keepFd = w.releaseTableFd();
        if (written)
            *written = n;
        return true;
    }

    // After pack and zap: the object continues on the new files.
    bool adoptNewFiles(int newFd, quint32 newCount, const QString& func)
    {
        cacheCount = 0;
        if (fd >= 0)
            ::close(fd);
        fd = newFd;
        if (mfd >= 0) {
            ::close(mfd);
            mfd = openFile(memoPath, O_RDWR);
            if (mfd < 0)
                return failRaise(EG_OPEN, 1001, QStringLiteral("OPEN"), func, memoPath,
                                 QStringLiteral("%1: cannot reopen the memo file: %2").arg(memoPath, errnoText()));
        }
        QByteArray head(hdr.headerLen, '\0');
        if (preadAll(fd, head.data(), head.size(), 0))
            headerBytes = head;
        count = newCount;
        locks.clear();
        flocked = false;
        return true;
    }
};

// ---------------------------------------------------------------------------

DBSERVER::DBSERVER(const QString& file, std::optional<bool> shared, bool readOnly, const QString& driver)
    : d(std::make_unique<Impl>())
{
    d->q = this;
    const bool wantShared = shared.has_value() ? *shared : !SETEXCLUSIVE();
    if (!driver.isEmpty() && driver.compare(QStringLiteral("DBFNTX"), Qt::CaseInsensitive) != 0) {
        d->status = QStringLiteral("Unknown table driver \"%1\"").arg(driver);
        d->lastError = d->status;
        raise(EG_OPEN, 1001, QStringLiteral("OPEN"), QStringLiteral("DBSERVER:INIT"), file, d->status);
        return;
    }
    NETERR(false);
    for (;;) {
        int gencode = EG_OPEN;
        const Impl::OpenResult r = d->tryOpen(file, wantShared, readOnly, &gencode);
        if (r == Impl::OpenResult::Ok)
            break;
        d->lastError = d->status;
        if (r == Impl::OpenResult::Sharing) {
            NETERR(true);           // neither shown nor logged
            return;
        }
        const ErrorChoice choice = raise(gencode, gencode == EG_CORRUPTION ? 1012 : 1001, QStringLiteral("OPEN"),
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
bool DBSERVER::USED() const { return d->open; }
bool DBSERVER::SHARED() const { return d->open && d->shared; }
bool DBSERVER::READONLY() const { return d->open && d->readOnly; }
QString DBSERVER::FULLPATH() const { return d->path; }
QString DBSERVER::LASTERROR() const { return d->lastError; }

int DBSERVER::FCOUNT() const { return d->open ? int(d->hdr.fields.size()) : 0; }

int DBSERVER::FIELDPOS(const QString& name) const
{
    if (!d->open)
        return 0;
    return d->fieldIndex(name) + 1;
}

QString DBSERVER::FIELDNAME(int pos) const
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return QString();
    return d->hdr.fields.at(pos - 1).name;
}

DBSTRUCTURE DBSERVER::DBSTRUCT() const
{
    DBSTRUCTURE s;
    if (!d->open)
        return s;
    for (const Field& f : d->hdr.fields)
        s.append(DBSTRUCTROW{f.name, QChar(f.type), f.len, f.dec});
    return s;
}

bool DBSERVER::SETDATAFIELD(int pos, const DATAFIELD& field)
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return false;
    d->dataFields[pos - 1] = field;
    return true;
}

bool DBSERVER::FIELDINFO(int code, int pos, const QVariant& value)
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return false;
    if (code != 5)
        return d->refuse(QStringLiteral("FIELDINFO %1 cannot be set").arg(code));
    const QString alias = value.toString().trimmed().toUpper();
    d->aliases[pos - 1] = alias;
    d->buildLookup();
    return true;
}

QVariant DBSERVER::FIELDINFO(int code, int pos) const
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return QVariant();
    const Field& f = d->hdr.fields.at(pos - 1);
    switch (code) {
    case 1: return f.name;
    case 2: return QString(QChar(f.type));
    case 3: return f.len;
    case 4: return f.dec;
    case 5: return d->aliases.at(pos - 1).isEmpty() ? f.name : d->aliases.at(pos - 1);
    default: return QVariant();
    }
}

QVariant DBSERVER::FIELDGET(const QString& name) const
{
    if (!d->open)
        return QVariant();
    const int i = d->fieldIndex(name);
    if (i < 0)
        return QVariant();
    return FIELDGET(i + 1);
}

QVariant DBSERVER::FIELDGET(int pos) const
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return QVariant();
    const Field& f = d->hdr.fields.at(pos - 1);
    const char* p = d->rec.constData() + f.offset;
    switch (f.type) {
    case 'C':
        return cp1252::Decode(p, f.len);
    case 'N':
        return parseNumber(p, f.len);
    case 'L':
        return p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y';
    case 'D':
        return parseDate(p, f.len);
    case 'M': {
        if (d->eof)
            return QString();
        const QByteArray text = d->memoBytes(d->rec.constData(), f, d->recno, true);
        return cp1252::Decode(text);
    }
    default:
        return QVariant();
    }
}

bool DBSERVER::FIELDPUT(const QString& name, const QVariant& value)
{
    if (!d->open)
        return false;
    const int i = d->fieldIndex(name);
    if (i < 0)
        return d->refuse(QStringLiteral("%1 has no field %2").arg(d->fileName(), name));
    return FIELDPUT(i + 1, value);
}

bool DBSERVER::FIELDPUT(int pos, const QVariant& value)
{
    if (!d->open)
        return false;
    if (pos < 1 || pos > d->hdr.fields.size())
        return d->refuse(QStringLiteral("%1 has no field number %2").arg(d->fileName()).arg(pos));
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->eof)
        return d->refuse(QStringLiteral("%1: no current record to write").arg(d->fileName()));
    const Field& f = d->hdr.fields.at(pos - 1);
    char small[128];
    QByteArray large;
    const char* before = small;
    if (f.len <= int(sizeof small)) {
        std::memcpy(small, d->rec.constData() + f.offset, f.len);
    } else {
        large = QByteArray(d->rec.constData() + f.offset, f.len);
        before = large.constData();
    }
    char* p = d->rec.data() + f.offset;
    const bool blankValue = !value.isValid() || value.isNull()
                            || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    switch (f.type) {
    case 'C':
        cp1252::EncodeInto(value.isValid() ? value.toString() : QString(), p, f.len);
        break;
    case 'N': {
        if (blankValue) {
            std::memset(p, ' ', f.len);
            break;
        }
        double v = 0;
        if (!numberOf(value, &v))
            return d->refuse(QStringLiteral("%1: \"%2\" is not a number for field %3")
                                 .arg(d->fileName(), value.toString(), f.name));
        bool clean = false;
        bool blankOld = true;
        for (int i = 0; i < f.len; ++i)
            blankOld = blankOld && p[i] == ' ';
        // The value the field holds already: the stored text stays as it is
        // (a blank reads 0 and stays blank, except on a record just appended).
        if (blankOld ? (v == 0.0 && !d->recNew) : (parseNumber(p, f.len, &clean) == v && clean))
            break;
        char text[64];
        if (f.len > int(sizeof text) || !formatNumber(v, f.len, f.dec, text))
            return d->refuse(QStringLiteral("%1: %2 does not fit field %3 (N %4,%5)")
                                 .arg(d->fileName()).arg(v).arg(f.name).arg(f.len).arg(f.dec));
        std::memcpy(p, text, f.len);
        break;
    }
    case 'L': {
        if (!value.isValid() || value.isNull()) {
            p[0] = ' ';
            break;
        }
        bool b;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            b = !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
        } else {
            b = value.toBool();
        }
        const bool oldTrue = p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y';
        const bool oldFalse = p[0] == 'F' || p[0] == 'f' || p[0] == 'N' || p[0] == 'n' || (!oldTrue && !d->recNew);
        if ((b && oldTrue) || (!b && oldFalse))
            break;
        p[0] = b ? 'T' : 'F';
        break;
    }
    case 'D': {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString && !blankValue) {
            const QByteArray s = value.toString().trimmed().toLatin1();
            date = s.size() == 8 ? parseDate(s.constData(), 8) : QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (!date.isValid())
                return d->refuse(QStringLiteral("%1: \"%2\" is not a date for field %3")
                                     .arg(d->fileName(), value.toString(), f.name));
        } else if (!blankValue) {
            date = value.toDate();
        }
        if (date.isValid() && parseDate(p, f.len) == date)
            break;
        formatDate(date, p);
        break;
    }
    case 'M': {
        const QByteArray text = cp1252::Encode(value.isValid() ? value.toString() : QString());
        if (text.isEmpty()) {
            if (parseMemoPointer(p, f.len) != 0)
                formatMemoPointer(0, p, f.len);
            break;
        }
        if (parseMemoPointer(p, f.len) > 0 && d->memoBytes(d->rec.constData(), f, d->recno, false) == text)
            break;
        if (d->mfd < 0)
            return d->refuse(QStringLiteral("%1 has no memo file").arg(d->fileName()));
        const quint32 block = d->writeMemo(text, d->mfd, d->memoPath, d->shared);
        if (block == 0)
            return false;
        formatMemoPointer(block, p, f.len);
        break;
    }
    default:
        return false;
    }
    if (std::memcmp(before, p, f.len) != 0)
        d->dirty = true;
    return true;
}

bool DBSERVER::GOTOP()
{
    if (!d->open)
        return false;
    d->sync();
    return d->goTop();
}

bool DBSERVER::GOBOTTOM()
{
    if (!d->open)
        return false;
    d->sync();
    return d->goBottom();
}

bool DBSERVER::SKIP(int n)
{
    if (!d->open)
        return false;
    d->sync();
    return d->skip(n);
}

bool DBSERVER::GOTO(int recno)
{
    if (!d->open)
        return false;
    d->sync();
    if (recno >= 1 && quint32(recno) > d->count)
        d->refreshCount();
    if (recno < 1 || quint32(recno) > d->count) {
        d->goEof(d->count == 0);
        return false;
    }
    d->loadRecord(quint32(recno));
    d->ordPos = -1;
    d->eof = d->bof = false;
    return true;
}

int DBSERVER::RECNO() const
{
    if (!d->open)
        return 0;
    return int(d->eof ? d->count + 1 : d->recno);
}

int DBSERVER::RECCOUNT() const
{
    if (!d->open)
        return 0;
    d->refreshCount();
    return int(d->count);
}

bool DBSERVER::ISEOF() const { return !d->open || d->eof; }
bool DBSERVER::ISBOF() const { return !d->open || d->bof; }

bool DBSERVER::LOCATE(const Condition& cond)
{
    if (!d->open)
        return false;
    d->locateCond = cond;
    GOTOP();
    while (!d->eof) {
        if (!cond || cond(*this))
            return true;
        SKIP(1);
    }
    return false;
}

bool DBSERVER::CONTINUE()
{
    if (!d->open || !d->locateCond || d->eof)
        return false;
    const Condition cond = d->locateCond;
    SKIP(1);
    while (!d->eof) {
        if (cond(*this))
            return true;
        SKIP(1);
    }
    return false;
}

bool DBSERVER::SETFILTER(const Condition& cond)
{
    if (!d->open)
        return false;
    d->sync();
    d->filter = cond;
    return true;
}

bool DBSERVER::CLEARFILTER()
{
    if (!d->open)
        return false;
    d->sync();
    d->filter = nullptr;
    return true;
}

bool DBSERVER::APPEND()
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (!d->flush())
        return false;
    if (!d->appendBatch) {
        if (d->shared) {
            if (!d->flocked) {
                if (lockRegionWait(d->fd, true, kLockBase, 1, kAppendWaitMs) != LockResult::Ok) {
                    NETERR(true);
                    return d->refuse(QStringLiteral("%1: the table is locked for appending elsewhere").arg(d->fileName()));
                }
                d->appendLockOwned = true;
            }
            d->refreshCount();   // under the append lock: the true count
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

bool DBSERVER::DELETE()
{
    if (!d->open || d->eof)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->rec.at(0) != '*') {
        d->rec[0] = '*';
        d->dirty = true;
    }
    return true;
}

bool DBSERVER::RECALL()
{
    if (!d->open || d->eof)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->rec.at(0) != ' ') {
        d->rec[0] = ' ';
        d->dirty = true;
    }
    return true;
}

bool DBSERVER::DELETED() const
{
    return d->open && !d->eof && d->rec.at(0) == '*';
}

bool DBSERVER::PACK()
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only: PACK refused").arg(d->fileName()));
    if (d->shared)
        return d->refuse(QStringLiteral("PACK needs exclusive use of %1").arg(d->fileName()));
    if (!d->sync())
        return false;
    QString why;
    int newFd = -1;
    quint32 n = 0;
    const bool ok = d->writeTable(d->path, d->hdr.hasMemo() ? d->memoPath : QString(), "pack",
        [&](auto add) {
            return d->scanRecords(1, d->count, [&](quint32, const char* p) {
                return p[0] == '*' ? true : add(p);
            });
        },
        &n, &newFd, &why);
    if (!ok)
        return d->failRaise(EG_WRITE, 1011, QStringLiteral("PACK"), QStringLiteral("DBSERVER:PACK"), d->path,
                            QStringLiteral("%1: PACK failed: %2").arg(d->path, why));
    if (!d->adoptNewFiles(newFd, n, QStringLiteral("DBSERVER:PACK")))
        return false;
    if (d->order) {
        d->order->entries = d->buildEntries(*d->order->expr, d->order->unique);
        d->order->stale = false;
        d->order->dirty = true;
        d->saveOrder(QStringLiteral("DBSERVER:PACK"));
    }
    d->goTop();
    return true;
}

bool DBSERVER::ZAP()
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only: ZAP refused").arg(d->fileName()));
    if (d->shared)
        return d->refuse(QStringLiteral("ZAP needs exclusive use of %1").arg(d->fileName()));
    if (!d->sync())
        return false;
    QString why;
    int newFd = -1;
    quint32 n = 0;
    const bool ok = d->writeTable(d->path, d->hdr.hasMemo() ? d->memoPath : QString(), "zap",
                                  [](auto) { return true; }, &n, &newFd, &why);
    if (!ok)
        return d->failRaise(EG_WRITE, 1011, QStringLiteral("ZAP"), QStringLiteral("DBSERVER:ZAP"), d->path,
                            QStringLiteral("%1: ZAP failed: %2").arg(d->path, why));
    if (!d->adoptNewFiles(newFd, 0, QStringLiteral("DBSERVER:ZAP")))
        return false;
    if (d->order) {
        d->order->entries.clear();
        d->order->stale = false;
        d->order->dirty = true;
        d->saveOrder(QStringLiteral("DBSERVER:ZAP"));
    }
    d->goEof(true);
    return true;
}

bool DBSERVER::COMMIT()
{
    if (!d->open)
        return false;
    bool ok = d->sync();
    ok = d->saveOrder(QStringLiteral("DBSERVER:COMMIT")) && ok;
    if (!d->readOnly) {
        if (::fdatasync(d->fd) != 0 || (d->mfd >= 0 && ::fdatasync(d->mfd) != 0))
            ok = d->failRaise(EG_WRITE, 1011, QStringLiteral("COMMIT"), QStringLiteral("DBSERVER:COMMIT"), d->path,
                              QStringLiteral("%1: cannot flush to the disk: %2").arg(d->path, errnoText()));
    }
    return ok;
}

bool DBSERVER::RLOCK()
{
    if (!d->open || d->eof)
        return false;
    d->sync();
    if (!d->shared)
        return true;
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
    // lock (the append lock) included; a length of 0 would mean "to the end
    // of the file" and release the open lock too.
    unlockRegion(d->fd, kLockBase, off_t(r));
    if (off_t(r) + 1 < kLockSpan)
        unlockRegion(d->fd, kLockBase + r + 1, kLockSpan - off_t(r) - 1);
    d->flocked = false;
    d->locks = {int(r)};
    return true;
}

bool DBSERVER::RLOCK(int recno)
{
    if (!d->open)
        return false;
    d->sync();
    if (recno >= 1 && quint32(recno) > d->count)
        d->refreshCount();
    if (recno < 1 || quint32(recno) > d->count)
        return d->refuse(QStringLiteral("%1: no record %2 to lock").arg(d->fileName()).arg(recno));
    if (!d->shared)
        return true;
    if (d->locks.contains(recno) || d->flocked)
        return true;
    const LockResult lr = lockRegion(d->fd, true, kLockBase + recno, 1);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return d->refuse(lr == LockResult::Busy
                             ? QStringLiteral("%1: record %2 is locked elsewhere").arg(d->fileName()).arg(recno)
                             : QStringLiteral("%1: cannot lock record %2: %3").arg(d->fileName()).arg(recno).arg(errnoText()));
    }
    d->locks.append(recno);
    return true;
}

bool DBSERVER::FLOCK()
{
    if (!d->open)
        return false;
    d->sync();
    if (!d->shared)
        return true;
    const LockResult lr = lockRegion(d->fd, true, kLockBase, kLockSpan);
    if (lr != LockResult::Ok) {
        if (lr == LockResult::Busy)
            NETERR(true);
        return d->refuse(QStringLiteral("%1: the file cannot be locked: it is locked elsewhere").arg(d->fileName()));
    }
    d->flocked = true;
    d->locks.clear();
    return true;
}

bool DBSERVER::UNLOCK()
{
    if (!d->open)
        return false;
    d->sync();
    if (d->shared)
        unlockRegion(d->fd, kLockBase, kLockSpan);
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

bool DBSERVER::CREATEINDEX(const QString& path, const QString& keyText, bool unique)
{
    if (!d->open)
        return false;
    d->sync();
    const QString target = resolveTableName(path, QStringLiteral(".ntx"));
    if (target.isEmpty())
        return d->failRaise(EG_CREATE, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), path,
                            QStringLiteral("Invalid index file name: \"%1\"").arg(path));
    QString why;
    std::optional<cvd::KeyExpr> expr = cvd::KeyExpr::parse(keyText, d->keyFields(), &why);
    if (!expr)
        return d->failRaise(EG_ARG, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), target,
                            QStringLiteral("%1: the key \"%2\" does not fit table %3: %4").arg(target, keyText, d->path, why));
    QList<cvd::ntx::Entry> entries = d->buildEntries(*expr, unique);
    if (!cvd::ntx::write(target, keyText, expr->keyLength(), expr->keyDecimals(), unique, entries, &why))
        return d->failRaise(EG_CREATE, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), target,
                            QStringLiteral("%1: cannot write the index: %2").arg(target, why));
    if (d->order && !sameFile(d->order->path, target))
        d->saveOrder(QStringLiteral("DBSERVER:CREATEINDEX"));
    Order o;
    o.path = target;
    o.keyText = keyText;
    o.expr = std::move(expr);
    o.unique = unique;
    o.entries = std::move(entries);
    d->order = std::move(o);
    d->ordPos = -1;
    return d->goTop();
}

bool DBSERVER::SETINDEX(const QString& name)
{
    if (!d->open)
        return false;
    d->sync();
    const QString target = resolveTableName(name, QStringLiteral(".ntx"));
    const QString func = QStringLiteral("DBSERVER:SETINDEX");
    if (target.isEmpty() || !QFileInfo(target).isFile())
        return d->failRaise(EG_OPEN, 1001, QStringLiteral("INDEX"), func, target.isEmpty() ? name : target,
                            QStringLiteral("Index file %1 not found").arg(target.isEmpty() ? name : target));
    QString why;
    std::optional<cvd::ntx::File> file;
    {
        QByteArray bytes;
        const int ifd = openFile(target, O_RDONLY);
        const qint64 size = ifd >= 0 ? fileSizeOf(ifd) : -1;
        if (ifd < 0 || size < 0)
            why = errnoText();
        else if (size > cvd::ntx::MaxFileSize)
            why = QStringLiteral("the file is too large (%1 bytes)").arg(size);
        else {
            bytes.resize(qsizetype(size));
            if (!preadAll(ifd, bytes.data(), size, 0))
                why = QStringLiteral("cannot read: %1").arg(errnoText());
            else
                file = cvd::ntx::parse(bytes, &why);
        }
        if (ifd >= 0)
            ::close(ifd);
    }
    if (!file)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1: unreadable index: %2").arg(target, why));
    std::optional<cvd::KeyExpr> expr = cvd::KeyExpr::parse(file->keyText, d->keyFields(), &why);
    if (!expr)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1 does not match table %2: key \"%3\": %4")
                                .arg(target, d->path, file->keyText, why));
    if (expr->keyLength() != file->keyLength)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1 does not match table %2: key length %3, the key \"%4\" gives %5")
                                .arg(target, d->path).arg(file->keyLength).arg(file->keyText).arg(expr->keyLength()));
    d->refreshCount();
    for (const auto& e : file->entries) {
        if (e.recno < 1 || e.recno > d->count)
            return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                                QStringLiteral("%1 does not match table %2: it names record %3, the table has %4")
                                    .arg(target, d->path).arg(e.recno).arg(d->count));
    }
    QList<cvd::ntx::Entry> entries = std::move(file->entries);
    // Entries are kept sorted by key, equal keys by record number.
    const auto before = [](const cvd::ntx::Entry& a, const cvd::ntx::Entry& b) { return entryLess(a, b.key, b.recno); };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    if (d->order && !sameFile(d->order->path, target))
        d->saveOrder(func);
    Order o;
    o.path = target;
    o.keyText = file->keyText;
    o.expr = std::move(expr);
    o.unique = file->unique;
    o.entries = std::move(entries);
    d->order = std::move(o);
    d->ordPos = -1;
    return d->goTop();
}

bool DBSERVER::CLEARINDEX()
{
    if (!d->open)
        return false;
    d->sync();
    const bool ok = d->saveOrder(QStringLiteral("DBSERVER:CLEARINDEX"));
    d->order.reset();
    d->ordPos = -1;
    return ok;
}

QString DBSERVER::INDEXKEY() const
{
    return d->order ? d->order->keyText : QString();
}

bool DBSERVER::COPYTO(const QString& path)
{
    if (!d->open)
        return false;
    d->sync();
    const QString func = QStringLiteral("DBSERVER:COPYTO");
    const QString target = resolveTableName(path, QStringLiteral(".dbf"));
    if (target.isEmpty())
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, path,
                            QStringLiteral("Invalid table name: \"%1\"").arg(path));
    if (sameFile(target, d->path))
        return d->refuse(QStringLiteral("%1 cannot be copied onto itself").arg(d->path));
    if (tableInUse(target)) {
        NETERR(true);
        return d->refuse(QStringLiteral("%1 is in use elsewhere: COPY refused").arg(target));
    }
    const QString memoTarget = d->hdr.hasMemo() ? memoPathFor(target) : QString();
    // "t.dbf" copied to "t.bak" would put the copy's memo file over t.dbt,
    // whose blocks the records of t.dbf point to.
    if (!memoTarget.isEmpty() && (sameFile(memoTarget, d->memoPath) || memoOfAnotherTable(target, memoTarget)))
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: the copy's memo file would replace %2, the memo file of another table")
                                .arg(target, memoTarget));
    QString why;
    const bool ok = d->writeTable(target, memoTarget, "copy",
                                  [&](auto add) { return d->visitVisible([&](quint32, const char* p) { return add(p); }); },
                                  nullptr, nullptr, &why);
    if (!ok)
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: COPY failed: %2").arg(target, why));
    return true;
}

bool DBSERVER::APPENDFROM(const QString& path)
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    d->sync();
    const QString source = resolveTableName(path, QStringLiteral(".dbf"));
    if (!source.isEmpty() && sameFile(source, d->path))
        return d->refuse(QStringLiteral("%1 cannot be appended to itself").arg(d->path));
    DBSERVER src(source.isEmpty() ? path : source, true, true);
    if (!src.USED())
        return d->refuse(src.STATUS());
    struct Pair {
        int from, to;
    };
    QList<Pair> pairs;
    const QList<Field>& sf = src.d->hdr.fields;
    for (int i = 0; i < sf.size(); ++i) {
        const int j = d->fieldIndex(sf.at(i).name);
        if (j >= 0 && d->hdr.fields.at(j).type == sf.at(i).type)
            pairs.append(Pair{i, j});
    }
    bool ok = true;
    src.d->visitVisible([&](quint32 r, const char* p) {
        if (!APPEND()) {
            ok = false;
            return false;
        }
        char* out = d->rec.data();
        out[0] = p[0];
        for (const Pair& pr : pairs) {
            const Field& a = sf.at(pr.from);
            const Field& b = d->hdr.fields.at(pr.to);
            switch (b.type) {
            case 'M': {
                bool unreadable = false;
                const QByteArray text = src.d->memoBytes(p, a, r, false, &unreadable);
                if (unreadable) {
                    d->lastError = src.d->lastError;
                    ok = false;
                }
                if (!text.isEmpty()) {
                    const quint32 block = d->writeMemo(text, d->mfd, d->memoPath, d->shared);
                    if (block == 0)
                        ok = false;    // the text could not be stored: the copy is no success
                    formatMemoPointer(block, out + b.offset, b.len);
                }
                break;
            }
            case 'N':
                if (a.len == b.len && a.dec == b.dec) {
                    std::memcpy(out + b.offset, p + a.offset, b.len);
                } else {
                    bool clean = false;
                    const double v = parseNumber(p + a.offset, a.len, &clean);
                    bool blankSrc = true;
                    for (int k = 0; k < a.len; ++k)
                        blankSrc = blankSrc && p[a.offset + k] == ' ';
                    if (blankSrc || !clean || !formatNumber(v, b.len, b.dec, out + b.offset))
                        std::memset(out + b.offset, ' ', b.len);
                }
                break;
            default: {
                const int n = std::min(a.len, b.len);
                std::memcpy(out + b.offset, p + a.offset, n);
                if (b.len > n)
                    std::memset(out + b.offset + n, ' ', b.len - n);
                break;
            }
            }
        }
        d->dirty = true;
        return ok;
    });
    ok = d->sync() && ok;
    return ok;
}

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

bool DBSERVER::CREATE(const QString& path, const DBSTRUCTURE& structure, QString* error)
{
    QString why;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    std::optional<QList<Field>> fields = fieldsFromStructure(structure, &why);
    if (!fields)
        return fail(QStringLiteral("%1: %2").arg(path, why));
    const QString target = resolveTableName(path, QStringLiteral(".dbf"));
    if (target.isEmpty())
        return fail(QStringLiteral("Invalid table name: \"%1\"").arg(path));
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return fail(QStringLiteral("%1: the folder does not exist").arg(target));
    if (tableInUse(target)) {
        NETERR(true);
        return fail(QStringLiteral("%1 is in use elsewhere: it cannot be created anew").arg(target));
    }
    bool memo = false;
    for (const Field& f : *fields)
        memo = memo || f.type == 'M';
    const QString memoTarget = memoPathFor(target);
    // The memo file of the same base name may belong to another table
    // ("t.dbf" beside a new "t.bak"): it is neither replaced nor removed.
    const bool foreignMemo = memoOfAnotherTable(target, memoTarget);
    if (memo && foreignMemo)
        return fail(QStringLiteral("%1: its memo file would replace %2, the memo file of another table")
                        .arg(target, memoTarget));
    PairWriter w(target, memo ? memoTarget : QString());
    if (!w.begin(&why))
        return fail(why);
    QByteArray head = buildHeader(*fields, 0);
    head.append('\x1A');
    if (!pwriteAll(w.tableFd(), head.constData(), head.size(), 0))
        return fail(QStringLiteral("cannot write %1: %2").arg(target, errnoText()));
    if (memo) {
        const QByteArray mh = memoHeader(1);
        if (!pwriteAll(w.memoFd(), mh.constData(), mh.size(), 0))
            return fail(QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText()));
    }
    testHook("create:files-written");
    if (!w.commit(&why))
        return fail(why);
    if (!memo && !foreignMemo && QFileInfo(memoTarget).isFile())
        ::unlink(QFile::encodeName(memoTarget).constData());   // the replaced table's memo
    return true;
}
