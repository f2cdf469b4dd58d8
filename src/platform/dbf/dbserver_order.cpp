// DBSERVER: the controlling index - entries built from the records, kept
// current as records are written, saved to the .ntx file, positions in it;
// CREATEINDEX, SETINDEX, CLEARINDEX and INDEXKEY.

#include "platform/dbf/dbserver_p.h"

#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace cvd::dbfcore;

// Evaluates the key expression against one raw record. Each field name the expression asks for is
// looked up with fieldIndex and answered with that field's bytes in the record. A name that is not
// found answers an empty array.
QByteArray DBSERVER::Impl::evalKey(const cvd::KeyExpr& expr, const char* record) const
{
    // The field values are views of the record buffer made with fromRawData, not copies, so
    // `record` must stay alive while evaluate runs.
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

// Rebuilds the entries of a stale order. The order is then dirty, because its file no longer
// matches. ordPos is cleared because the positions may have moved. A build that missed unread
// records leaves the order stale, so the next use tries again.
void DBSERVER::Impl::ensureOrder()
{
    if (order && order->stale) {
        bool whole = true;
        order->entries = buildEntries(*order->expr, order->unique, &whole);
        order->stale = !whole;   // records that could not be read: built again at the next use
        order->dirty = true;
        ordPos = -1;
    }
}

// The keys of the visible records go into one buffer (through the compiled
// key where it applies), are sorted as (first eight bytes, rest, record
// number) and only then become entries.
QList<cvd::ntx::Entry> DBSERVER::Impl::buildEntries(const cvd::KeyExpr& expr, bool unique, bool* whole)
{
    // Every key takes exactly len bytes in the shared buffer, so key i starts at i * len and its
    // record number is recnos[i].
    const int len = expr.keyLength();
    // The compiled plan reads fields by (offset, length); a name that is not found is given as
    // (-1, 0). When no plan can be made, or its run declines a record, evalKey gives the key
    // instead, copied up to len bytes.
    const std::optional<cvd::KeyPlan> plan = cvd::KeyPlan::make(expr, [this](const QString& name) {
        const int i = fieldIndex(name);
        return i < 0 ? std::pair<int, int>(-1, 0) : std::pair<int, int>(hdr.fields.at(i).offset, hdr.fields.at(i).len);
    });
    QByteArray keys;
    std::vector<quint32> recnos;
    keys.reserve(qsizetype(count) * len);
    recnos.reserve(count);
    // With SETDELETED on, a record whose first byte (the deletion flag) is '*' gets no entry.
    const bool hide = SETDELETED();
    // The callback returns true to go on with the scan. scanRecords returns false after a read
    // error, and the records it did not reach then have no entry.
    const bool scanned = scanRecords(1, count, [&](quint32 r, const char* p) {
        if (hide && p[0] == '*')
            return true;
        const qsizetype at = keys.size();
        keys.resize(at + len);
        if (!plan || !plan->run(p, keys.data() + at)) {
            const QByteArray k = evalKey(expr, p);
            std::memcpy(keys.data() + at, k.constData(), size_t(std::min<qsizetype>(len, k.size())));
        }
        recnos.push_back(r);
        return true;
    });
    if (whole)
        *whole = scanned;

    const char* kb = keys.constData();
    struct Item {
        quint64 prefix;   // the first eight key bytes, big-endian
        quint32 index;    // in record order
    };
    // One item per kept record; index is both the key's slot in kb and the position in recnos.
    std::vector<Item> items(recnos.size());
    const int head = std::min(len, 8);
    for (size_t i = 0; i < items.size(); ++i) {
        quint64 v = 0;
        const uchar* k = reinterpret_cast<const uchar*>(kb + i * size_t(len));
        for (int b = 0; b < head; ++b)
            v = (v << 8) | k[b];
        // The key bytes are packed big-endian and left-aligned, so integer order matches memcmp
        // order. Example: len 3, key "ABC" packs to 0x414243, shifted by 40 bits to
        // 0x4142430000000000.
        items[i] = Item{v << (8 * (8 - head)), quint32(i)};
    }
    // rest is the key bytes past the eighth; zero means the prefix alone orders the keys.
    const size_t rest = size_t(len - head);
    if (rest == 0) {
        // Keys of up to eight bytes: a stable radix sort of the prefixes,
        // a byte at a time from the last, leaves equal keys in record order.
        std::vector<Item> other(items.size());
        // A least-significant-digit pass per key byte. The shifts 8*b cover only the bytes that
        // hold key data; for head 3 these are 40, 48 and 56, from the last key byte to the first.
        for (int b = 8 - head; b < 8; ++b) {
            const int shift = 8 * b;
            // Counts are kept one slot up, so after the running sum counts[v] is the first output
            // slot of byte value v.
            size_t counts[257] = {};
            for (const Item& it : items)
                ++counts[((it.prefix >> shift) & 0xFF) + 1];
            if (std::find(std::begin(counts), std::end(counts), items.size()) != std::end(counts))
                continue;   // every key has the same byte there
            for (int v = 0; v < 256; ++v)
                counts[v + 1] += counts[v];
            for (const Item& it : items)
                other[counts[(it.prefix >> shift) & 0xFF]++] = it;
            items.swap(other);
        }
    } else {
        // Keys longer than eight bytes: compare the prefix, then the remaining bytes, then the
        // record-order index. Equal keys therefore end up in record number order, as findEntry and
        // lowerBound expect.
        std::sort(items.begin(), items.end(), [kb, len, rest](const Item& a, const Item& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (rest) {
                const int c = std::memcmp(kb + size_t(a.index) * len + 8, kb + size_t(b.index) * len + 8, rest);
                if (c != 0)
                    return c < 0;
            }
            return a.index < b.index;
        });
    }

    QList<cvd::ntx::Entry> entries;
    entries.reserve(qsizetype(items.size()));
    const char* last = nullptr;
    // After the sort, equal keys are adjacent, with the lowest record number first. A unique order
    // keeps only that first one.
    for (const Item& it : items) {
        const char* k = kb + size_t(it.index) * len;
        if (unique && last && std::memcmp(last, k, size_t(len)) == 0)
            continue;
        last = k;
        entries.append(cvd::ntx::Entry{QByteArray(k, len), recnos[it.index]});
    }
    return entries;
}

// Binary search for the first entry not less than (key, r), which relies on entries being sorted
// by key and then record number. It returns that entry's index only when both its key and its
// record number match; otherwise -1.
int DBSERVER::Impl::findEntry(const QByteArray& key, quint32 r) const
{
    const auto& es = order->entries;
    auto it = std::lower_bound(es.begin(), es.end(), 0, [&](const cvd::ntx::Entry& e, int) {
        return entryLess(e, key, r);
    });
    if (it != es.end() && it->recno == r && compareKeys(it->key, key) == 0)
        return int(it - es.begin());
    return -1;
}

// The index where (key, r) stands or would be inserted, from 0 to entries.size().
int DBSERVER::Impl::lowerBound(const QByteArray& key, quint32 r) const
{
    const auto& es = order->entries;
    auto it = std::lower_bound(es.begin(), es.end(), 0, [&](const cvd::ntx::Entry& e, int) {
        return entryLess(e, key, r);
    });
    return int(it - es.begin());
}

// Keeps the order current when the current record is written.
void DBSERVER::Impl::updateOrderFor()
{
    // A stale order gets no upkeep; it is rebuilt whole by ensureOrder at its next use.
    if (!order || order->stale)
        return;
    // An existing record whose bytes equal orig has changed nothing in the order.
    if (!recNew && rec == orig)
        return;
    const QByteArray newKey = evalKey(*order->expr, rec.constData());
    // orig of a different size (for example empty) gives no old key, so the new key stands in for
    // it.
    const QByteArray oldKey = orig.size() == rec.size() ? evalKey(*order->expr, orig.constData()) : newKey;
    // In a unique order a change can make another record with the same key the one that is kept.
    // So any new record, change of the deletion flag (byte 0) or change of key marks the order for
    // a rebuild rather than patching it.
    if (order->unique) {
        const bool deletedChanged = orig.isEmpty() || orig.at(0) != rec.at(0);
        if (recNew || deletedChanged || compareKeys(oldKey, newKey) != 0) {
            order->stale = true;
            order->dirty = true;
            ordPos = -1;
        }
        return;
    }
    // Non-unique order: the old entry is removed if it exists and its key changed, then (newKey,
    // recno) is inserted where it sorts. A record with no old entry is simply inserted.
    const int at = findEntry(oldKey, recno);
    if (at >= 0 && compareKeys(oldKey, newKey) == 0)
        return;
    if (at >= 0)
        order->entries.removeAt(at);
    const int pos = lowerBound(newKey, recno);
    order->entries.insert(pos, cvd::ntx::Entry{newKey, recno});
    order->dirty = true;
    // ordPos points at the new entry, so locatePos finds it without searching.
    ordPos = pos;
}

// Whether the order in use has changes to write to its own file before
// another order takes its place (*save): not when it has none, nor when its
// file is the one taking its place. A look that cannot tell refuses the
// change of order, told, and the order in use stays with its changes.
bool DBSERVER::Impl::orderSavedElsewhere(const QString& target, const QString& func, bool* save)
{
    *save = false;
    if (!order || !order->dirty)
        return true;
    // If the incoming file is the same file as the current order's, the current order's changes
    // are not saved, since that file is the one taking its place.
    const DiskAnswer same = sameFileAnswer(order->path, target);
    if (same.unknown())
        return failRaise(EG_OPEN, 1001, QStringLiteral("INDEX"), func, order->path,
                         QStringLiteral("%1: the order in use was kept: whether its file is %2 cannot be told: %3")
                             .arg(order->path, target, same.why));
    *save = same.isNo();
    return true;
}

bool DBSERVER::Impl::saveOrder(const QString& func)
{
    if (!order || !order->dirty)
        return true;
    // A stale order is rebuilt before it is written, so the file gets complete entries.
    ensureOrder();
    QString why;
    // The key length and decimals come from the parsed expression. The last argument is the
    // inverse of rebuildable, so a rebuildable order is written without forcing it to disk.
    if (!cvd::ntx::write(order->path, order->keyText, order->expr->keyLength(), order->expr->keyDecimals(),
                         order->unique, order->entries, &why, !order->rebuildable))
        return failRaise(EG_WRITE, 1021, QStringLiteral("INDEX"), func, order->path,
                         QStringLiteral("%1: cannot write the index: %2").arg(order->path, why));
    // dirty is cleared only after a write that succeeded; a failed save keeps the changes for a
    // later try.
    order->dirty = false;
    return true;
}

// The position of the current record in the order; *exact false when the
// record has no entry (the position is then where it would stand).
int DBSERVER::Impl::locatePos(bool* exact)
{
    // With no order, the position is the natural one: recno - 1, or count at the end.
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
    // The remembered position is used when it still names the current record.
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
    // If the entry's key differs from the key of rec as it now stands, the binary search misses
    // it; a scan by record number still finds it.
    for (int i = 0; i < es.size(); ++i) {
        if (es.at(i).recno == recno) {
            *exact = true;
            ordPos = i;
            return i;
        }
    }
    *exact = false;
    // Not found: lb is where the current record's key would stand.
    return lb;
}

// ---------------------------------------------------------------------------

bool DBSERVER::CREATEINDEX(const QString& path, const QString& keyText, bool unique, bool rebuildable)
{
    const ERRORFRAME frame(QStringLiteral("DBSERVER:CREATEINDEX"), {path, keyText, ErrorArg(unique)});
    if (!d->open)
        return false;
    d->sync();
    // An empty result means the name cannot be used; the .ntx extension is supplied when none is
    // given.
    const QString target = resolveTableName(path, QStringLiteral(".ntx"));
    if (target.isEmpty())
        return d->failRaise(EG_CREATE, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), path,
                            QStringLiteral("Invalid index file name: \"%1\"").arg(path));
    QString why;
    std::optional<cvd::KeyExpr> expr = cvd::KeyExpr::parse(keyText, d->keyFields(), &why);
    if (!expr)
        return d->failRaise(EG_ARG, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), target,
                            QStringLiteral("%1: the key \"%2\" does not fit table %3: %4").arg(target, keyText, d->path, why));
    bool whole = true;
    // All entries are built before anything is written, so a scan that missed records writes no
    // file and leaves the order in use as it is.
    QList<cvd::ntx::Entry> entries = d->buildEntries(*expr, unique, &whole);
    if (!whole)
        return d->failRaise(EG_READ, 1010, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), target,
                            QStringLiteral("%1: nothing was indexed: %2").arg(target, d->lastError));
    bool saveOld = false;
    // This is checked before the new file is written, so a refusal leaves both the disk and the
    // order in use unchanged.
    if (!d->orderSavedElsewhere(target, QStringLiteral("DBSERVER:CREATEINDEX"), &saveOld))
        return false;
    if (!cvd::ntx::write(target, keyText, expr->keyLength(), expr->keyDecimals(), unique, entries, &why, !rebuildable))
        return d->failRaise(EG_CREATE, 1020, QStringLiteral("INDEX"), QStringLiteral("DBSERVER:CREATEINDEX"), target,
                            QStringLiteral("%1: cannot write the index: %2").arg(target, why));
    // The old order is saved only after the new index file exists.
    if (saveOld)
        d->saveOrder(QStringLiteral("DBSERVER:CREATEINDEX"));
    // The new order starts clean: neither dirty nor stale, since its file was just written from
    // these entries.
    Order o;
    o.path = target;
    o.keyText = keyText;
    o.expr = std::move(expr);
    o.unique = unique;
    o.rebuildable = rebuildable;
    o.entries = std::move(entries);
    d->order = std::move(o);
    d->ordPos = -1;
    // The table is positioned at the first entry of the new order.
    return d->goTop();
}

bool DBSERVER::SETINDEX(const QString& name)
{
    const ERRORFRAME frame(QStringLiteral("DBSERVER:SETINDEX"), {name});
    if (!d->open)
        return false;
    d->sync();
    const QString target = resolveTableName(name, QStringLiteral(".ntx"));
    const QString func = QStringLiteral("DBSERVER:SETINDEX");
    // A look that fails is not "not found": it is told as it is, and the
    // order in use stays.
    struct stat ist {};
    // An empty name counts as not there. The third argument of lookAt is passed as true; an
    // unknown answer is reported separately from "not found".
    const DiskAnswer there = target.isEmpty() ? DiskAnswer::no() : lookAt(target, &ist, true);
    if (there.unknown())
        return d->failRaise(EG_OPEN, 1001, QStringLiteral("INDEX"), func, target, there.why);
    // Only a regular file is taken as an index file.
    if (!there.isYes() || !S_ISREG(ist.st_mode))
        return d->failRaise(EG_OPEN, 1001, QStringLiteral("INDEX"), func, target.isEmpty() ? name : target,
                            QStringLiteral("Index file %1 not found").arg(target.isEmpty() ? name : target));
    QString why;
    std::optional<cvd::ntx::File> file;
    {
        QByteArray bytes;
        // The whole file is read into memory, up to ntx::MaxFileSize bytes, and then parsed. why
        // keeps the first cause of failure.
        const disk::Opened opened = disk::Open(target, O_RDONLY);
        const int ifd = opened.isYes() ? opened.fd : -1;
        const disk::Sized sized = ifd >= 0 ? disk::SizeOf(ifd, target) : disk::Sized{};
        const qint64 size = sized.isYes() ? sized.size : -1;
        if (ifd < 0 || size < 0)
            why = errnoText();
        else if (size > cvd::ntx::MaxFileSize)
            why = QStringLiteral("the file is too large (%1 bytes)").arg(size);
        else {
            bytes.resize(qsizetype(size));
            if (!disk::ReadExactly(ifd, bytes.data(), size, 0, target).isYes())
                why = QStringLiteral("cannot read: %1").arg(errnoText());
            else
                file = cvd::ntx::parse(bytes, &why);
        }
        if (ifd >= 0)
            disk::Drop(ifd);    // only read
    }
    if (!file)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1: unreadable index: %2").arg(target, why));
    // The key text stored in the file must parse against this table's fields.
    std::optional<cvd::KeyExpr> expr = cvd::KeyExpr::parse(file->keyText, d->keyFields(), &why);
    if (!expr)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1 does not match table %2: key \"%3\": %4")
                                .arg(target, d->path, file->keyText, why));
    // The key length stored in the file must equal the length the parsed key gives; otherwise the
    // entries would not line up with keys built here.
    if (expr->keyLength() != file->keyLength)
        return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                            QStringLiteral("%1 does not match table %2: key length %3, the key \"%4\" gives %5")
                                .arg(target, d->path).arg(file->keyLength).arg(file->keyText).arg(expr->keyLength()));
    // Checked against the count as the file holds it: one that cannot be
    // read never makes a sound index look damaged.
    if (!d->refreshCount())
        return d->failRaise(EG_READ, 1010, QStringLiteral("INDEX"), func, d->path,
                            QStringLiteral("%1 was not set as the order: %2").arg(target, d->lastError));
    // Every record number must lie in 1..count, the count just read again.
    for (const auto& e : file->entries) {
        if (e.recno < 1 || e.recno > d->count)
            return d->failRaise(EG_CORRUPTION, 1012, QStringLiteral("INDEX"), func, target,
                                QStringLiteral("%1 does not match table %2: it names record %3, the table has %4")
                                    .arg(target, d->path).arg(e.recno).arg(d->count));
    }
    QList<cvd::ntx::Entry> entries = std::move(file->entries);
    // Entries are kept sorted by key, equal keys by record number.
    const auto before = [](const cvd::ntx::Entry& a, const cvd::ntx::Entry& b) { return entryLess(a, b.key, b.recno); };
    // Entries are sorted only when the file's order differs from (key, record number) order. The
    // sort is stable, so identical entries keep their order from the file.
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    bool saveOld = false;
    // This runs after every check on the file, so an index that is refused never replaces the
    // order in use.
    if (!d->orderSavedElsewhere(target, func, &saveOld))
        return false;
    if (saveOld)
        d->saveOrder(func);
    // rebuildable keeps its default, false.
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
    // The order is dropped even when the save fails; ok reports that failure.
    const bool ok = d->saveOrder(QStringLiteral("DBSERVER:CLEARINDEX"));
    d->order.reset();
    d->ordPos = -1;
    return ok;
}

QString DBSERVER::INDEXKEY() const
{
    // An empty string when no order is in use.
    return d->order ? d->order->keyText : QString();
}
