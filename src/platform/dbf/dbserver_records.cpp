// DBSERVER: the current record, the read-ahead cache of exclusive use, the
// mapping that shared use reads records through, the record count of shared
// use, navigation in natural or index order, LOCATE and filters.

#include "platform/dbf/dbserver_p.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace cvd::dbfcore;

void DBSERVER::Impl::goEof(bool alsoBof)
{
    recno = count + 1;
    rec = blank;
    recUnread.clear();
    orig = blank;
    dirty = recNew = false;
    eof = true;
    bof = alsoBof;
    ordPos = -1;
}

// Exclusive use only (nobody else writes the file): a window of records
// read ahead, kept current by this object's own writes.
bool DBSERVER::Impl::fromCache(quint32 r)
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
        // A window that cannot be read is no window: the record is read
        // alone, and that read tells its failure.
        const disk::Moved got = disk::ReadAt(fd, cache.data(), cache.size(), recOffset(first), path);
        if (!got.isYes() || got.bytes < rl) {
            cacheCount = 0;
            return false;
        }
        cacheFirst = first;
        cacheCount = quint32(got.bytes / rl);
        if (r < cacheFirst || r >= cacheFirst + cacheCount)
            return false;
    }
    std::memcpy(rec.data(), cache.constData() + qsizetype(r - cacheFirst) * rl, rl);
    return true;
}

void DBSERVER::Impl::cacheWrote(quint32 r)
{
    if (cacheCount && r >= cacheFirst && r < cacheFirst + cacheCount)
        std::memcpy(cache.data() + qsizetype(r - cacheFirst) * hdr.recordLen, rec.constData(), hdr.recordLen);
}

bool DBSERVER::Impl::loadRecord(quint32 r)
{
    rec.resize(hdr.recordLen);
    recUnread.clear();
    recno = r;
    eof = false;
    dirty = recNew = false;
    if (fromCache(r)) {
        if (order)
            orig = rec;
        return true;
    }
    // Shared use: the record as the file holds it now, through the mapping
    // (no system call); a file cut short under it is read instead, which
    // reports the fault.
    if (shared) {
        if (const char* p = map.at(fd, recOffset(r), hdr.recordLen)) {
            std::memcpy(rec.data(), p, size_t(hdr.recordLen));
            // Past the end of a file cut short, the rest of its last page
            // reads as zeros: a record whose flag is neither blank nor "*"
            // is read from the file.
            const bool truncated = map.truncated();
            if (!truncated && (rec.at(0) == ' ' || rec.at(0) == '*')) {
                if (order)
                    orig = rec;
                return true;
            }
            if (truncated)
                map.giveUp();
        }
    }
    errno = 0;
    if (!disk::ReadExactly(fd, rec.data(), hdr.recordLen, recOffset(r), path).isYes()) {
        const QString text = QStringLiteral("%1: cannot read record %2: %3")
                                 .arg(path).arg(r).arg(errno ? errnoText() : QStringLiteral("the file is too short"));
        rec = blank;
        recUnread = text;
        lastError = text;
        if (!readErrorRaised) {
            readErrorRaised = true;
            raise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:GOTO"), path, text, false,
                  {QString::number(r)});
        }
        if (order)
            orig = rec;
        return false;
    }
    if (order)
        orig = rec;
    return true;
}

// Shared use: other processes may have appended. False, with lastError
// naming the file and the cause, when the header's count or the file's size
// cannot be read: the count this object holds is then not known to be the
// file's, and nothing may be appended after it.
bool DBSERVER::Impl::refreshCount()
{
    if (!open)
        return true;
    if (headerUnread && !readHeaderAgain(false))
        return false;
    if (!shared || appendBatch) {
        countErrorRaised = false;
        return true;
    }
    char b[4];
    errno = 0;
    if (!disk::ReadExactly(fd, b, 4, 4, path).isYes()) {
        lastError = QStringLiteral("%1: cannot read the record count: %2")
                        .arg(path, errno ? errnoText() : QStringLiteral("the file is too short"));
        return false;
    }
    const uchar* u = reinterpret_cast<const uchar*>(b);
    const quint32 c = quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
    if (c == count) {
        countErrorRaised = false;
        return true;
    }
    const disk::Sized size = disk::SizeOf(fd, path);
    if (!size.isYes()) {
        lastError = size.why;
        return false;
    }
    if (qint64(hdr.headerLen) + qint64(c) * hdr.recordLen <= size.size) {
        const bool atEof = eof;
        count = c;
        if (atEof)
            recno = count + 1;
    }
    countErrorRaised = false;
    return true;
}

// Told once while the count stays unreadable: a loop that reads on (SKIP
// after SKIP) is not told at every step.
bool DBSERVER::Impl::countUnread(const QString& func)
{
    if (!countErrorRaised) {
        countErrorRaised = true;
        raise(EG_READ, 1010, QStringLiteral("READ"), func, path, lastError);
    }
    return false;
}

bool DBSERVER::Impl::visibleNow()
{
    if (SETDELETED() && !rec.isEmpty() && rec.at(0) == '*')
        return false;
    if (filter && !filter(*q))
        return false;
    return true;
}

// The first visible position from pos in direction dir (+1/-1); the
// record there becomes current. -1 when there is none.
int DBSERVER::Impl::findVisible(int pos, int dir)
{
    for (;;) {
        if (pos < 0)
            return -1;
        if (pos >= ordSize()) {
            // Past the records known: other processes may have appended.
            // A count that cannot be read cannot tell the end.
            if (dir > 0 && !order && shared) {
                const quint32 before = count;
                if (!refreshCount())
                    return kCountUnread;
                if (count != before && pos < ordSize())
                    continue;
            }
            return -1;
        }
        const quint32 r = ordRec(pos);
        if (r >= 1 && r <= count) {
            const bool loaded = loadRecord(r);
            ordPos = order ? pos : -1;
            // A record that could not be read cannot be told visible or
            // not: the move stops on it, and its fields answer "not read".
            if (!loaded || visibleNow())
                return pos;
        }
        pos += dir;
    }
}

// A count that cannot be read refuses the move whose answer depends on it
// (told, lastError naming the file and the cause): the object stands at the
// end, never on the records of a count that may be behind the file's.

bool DBSERVER::Impl::goTop()
{
    const QString func = QStringLiteral("DBSERVER:GOTOP");
    // In record order the first record does not depend on the count: one
    // that cannot be read is read again where the records known run out
    // (findVisible), and only then refuses. An index names records past a
    // count that may be behind: it refuses at once.
    if (!refreshCount() && order) {
        goEof(true);
        return countUnread(func);
    }
    ensureOrder();
    const int at = findVisible(0, +1);
    if (at < 0) {
        goEof(true);
        return at == kCountUnread ? countUnread(func) : true;
    }
    eof = bof = false;
    return true;
}

bool DBSERVER::Impl::goBottom()
{
    if (!refreshCount()) {
        goEof(true);
        return countUnread(QStringLiteral("DBSERVER:GOBOTTOM"));
    }
    ensureOrder();
    if (findVisible(ordSize() - 1, -1) < 0) {
        goEof(true);
        return true;
    }
    eof = bof = false;
    return true;
}

bool DBSERVER::Impl::skip(int n)
{
    if (n == 0) {
        if (!eof)
            loadRecord(recno);
        return true;
    }
    ensureOrder();
    const QString func = QStringLiteral("DBSERVER:SKIP");
    if (n > 0) {
        bof = false;
        if (eof) {
            if (!refreshCount())
                return countUnread(func);
            if (!order && recno <= count) {
                // other processes appended while we stood at the end: stay at the end
                recno = count + 1;
            }
            return true;
        }
        for (int i = 0; i < n; ++i) {
            bool exact = false;
            const int p = locatePos(&exact);
            const int at = findVisible(exact ? p + 1 : p, +1);
            if (at < 0) {
                goEof(false);
                if (at == kCountUnread)
                    return countUnread(func);
                break;
            }
        }
        return true;
    }
    qint64 steps = -qint64(n);   // -n overflows for INT_MIN
    if (eof) {
        if (!refreshCount())
            return countUnread(func);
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
            const int first = findVisible(0, +1);
            if (first < 0) {
                goEof(true);
                return first == kCountUnread ? countUnread(func) : true;
            }
            eof = false;
            bof = true;
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

// Navigation first ends what is pending (sync). When that fails it says
// false: the change that could not be written is dropped (the record stays
// as the file holds it), told once, and under a unit the unit can no longer
// commit. It still moves, so that a loop over the records that goes on
// after a failure ends.

bool DBSERVER::GOTOP()
{
    if (!d->open)
        return false;
    const bool synced = d->sync();
    return d->goTop() && synced;
}

bool DBSERVER::GOBOTTOM()
{
    if (!d->open)
        return false;
    const bool synced = d->sync();
    return d->goBottom() && synced;
}

bool DBSERVER::SKIP(int n)
{
    if (!d->open)
        return false;
    const bool synced = d->sync();
    return d->skip(n) && synced;
}

bool DBSERVER::GOTO(int recno)
{
    if (!d->open)
        return false;
    const bool synced = d->sync();
    if (recno >= 1 && quint32(recno) > d->count && !d->refreshCount()) {
        d->goEof(d->count == 0);
        return d->countUnread(QStringLiteral("DBSERVER:GOTO"));
    }
    if (recno < 1 || quint32(recno) > d->count) {
        d->goEof(d->count == 0);
        return false;
    }
    const bool loaded = d->loadRecord(quint32(recno));
    d->ordPos = -1;
    d->eof = d->bof = false;
    return synced && loaded;
}

QString DbMoveRefused(const DBSERVER& table)
{
    const QString said = table.LASTERROR();
    return said.isEmpty() ? QStringLiteral("%1: the records could not all be read").arg(table.FULLPATH()) : said;
}

QByteArray DBSERVER::RECORDBYTES() const
{
    if (!d->open || d->eof || d->recno < 1 || !d->recUnread.isEmpty() || d->dirty || d->recNew)
        return QByteArray();
    return d->rec;
}

QString DBSERVER::MEMOFILEKEY() const
{
    if (!d->open || d->mfd < 0)
        return QString();
    struct stat st;
    if (!disk::LookOpen(d->mfd, &st, d->memoPath).isYes())
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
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
    if (!d->refreshCount()) {
        d->countUnread(QStringLiteral("DBSERVER:RECCOUNT"));
        return -1;
    }
    return int(d->count);
}

bool DBSERVER::ISEOF() const { return !d->open || d->eof; }
bool DBSERVER::ISBOF() const { return !d->open || d->bof; }

bool DBSERVER::LOCATE(const Condition& cond)
{
    if (!d->open)
        return false;
    d->locateCond = cond;
    // A pending change that fails to go out as the search moves is told
    // (and dropped) by the move itself: the search goes on. A record that
    // could not be read may hold a match: the search stops on it, false,
    // with LASTERROR naming the file and the cause, and does not pass it by.
    GOTOP();
    while (!d->eof) {
        if (!d->recUnread.isEmpty())
            return false;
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
        if (!d->recUnread.isEmpty())
            return false;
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
