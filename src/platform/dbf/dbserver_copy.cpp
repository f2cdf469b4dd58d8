// DBSERVER: new files written through the atomic pair writer - PACK, ZAP,
// COPYTO and CREATE - and APPENDFROM, which reads another table.

#include "platform/dbf/dbserver_p.h"

#include "platform/files/files.h"


#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

constexpr qint64 kWholeTableInMemory = 256LL * 1024 * 1024;

// A pack or zap of the object's own table that stopped past its commit
// point: the journal finishes it at the next opening, which would drop any
// write made to the old table meanwhile. The object is closed (its
// exclusive use let go, so that the next opening can finish the pair)
// before it says so.
template <typename Impl>
bool closeUnfinished(Impl* d, const QString& op, const QString& why)
{
    d->closeFds();
    d->resetState();
    d->status = QStringLiteral("%1: %2 is not finished: %3. The table was closed: nothing can be written to it until "
                               "it is opened again")
                    .arg(d->path, op, why);
    return d->failRaise(EG_WRITE, 1011, op, QStringLiteral("DBSERVER:") + op, d->path, d->status);
}

} // namespace

// Visits the visible records in the controlling order without moving the
// current record when no filter is set (with a filter the records are made
// current in turn, then the position is restored). fn(recno, bytes) -> continue?
template <typename F>
bool DBSERVER::Impl::visitVisible(F fn)
{
    ensureOrder();
    // An order that could not be built whole visits nothing: never are
    // records taken for fewer.
    if (order && order->stale)
        return false;
    const bool hide = SETDELETED();
    if (filter) {
        const quint32 savedRec = recno;
        const bool savedEof = eof, savedBof = bof;
        const int savedPos = ordPos;
        // A count that cannot be read stops the visit, which is then no
        // visit of every record (told by the move that met it).
        bool whole = goTop();
        while (whole && !eof) {
            // A record that could not be read is never copied as blanks:
            // the visit stops, no visit of every record (told by the read).
            if (!recUnread.isEmpty()) {
                lastError = recUnread;
                whole = false;
                break;
            }
            if (!fn(recno, rec.constData()))
                break;
            whole = skip(1);
        }
        if (savedEof || savedRec < 1 || savedRec > count) {
            goEof(savedBof);
        } else {
            loadRecord(savedRec);
            ordPos = savedPos;
            eof = false;
            bof = savedBof;
        }
        return whole;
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
        if (!disk::ReadExactly(fd, all.data(), dataSize, hdr.headerLen, path).isYes())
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
            if (!disk::ReadExactly(fd, one.data(), one.size(), recOffset(e.recno), path).isYes())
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
// the atomic pair writer; `records` yields the records to write. keepFd is
// given when the target is this object's own table (PACK, ZAP), whose
// exclusive lock it holds; on success the new table's descriptor (holding an
// exclusive open lock) is handed back there. *busy is set when another
// process holds the target.
template <typename Feed>
bool DBSERVER::Impl::writeTable(const QString& target, const QString& memoTarget, const char* hookPrefix, Feed feed,
                                 quint32* written, int* keepFd, QString* why, bool* busy, bool* pending)
{
    PairWriter w(target, memoTarget);
    if (!w.begin(why, keepFd != nullptr)) {
        if (busy)
            *busy = w.busy();
        return false;
    }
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
            if (!disk::WriteAt(tfd, out.constData(), out.size(), outPos, target).isYes()) {
                *why = QStringLiteral("cannot write %1: %2").arg(target, errnoText());
                ok = false;
            }
            outPos += out.size();
            out.resize(0);   // the buffer is kept for the next records
        }
        if (!memoOut.isEmpty()) {
            if (!disk::WriteAt(nfd, memoOut.constData(), memoOut.size(), memoPos, memoTarget).isYes()) {
                *why = QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText());
                ok = false;
            }
            memoPos += memoOut.size();
            memoOut.clear();
        }
    };
    QList<const Field*> memoFields;
    for (const Field& f : hdr.fields)
        if (f.type == 'M')
            memoFields.append(&f);
    out.reserve(qsizetype(std::min<qint64>(qint64(count) * rl + 1, (1 << 20) + rl + 1)));
    auto add = [&](const char* p) {
        if (!ok)
            return false;
        const qsizetype at = out.size();
        out.append(p, rl);
        char* one = out.data() + at;
        if (nfd >= 0) {
            for (const Field* fp : std::as_const(memoFields)) {
                const Field& f = *fp;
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
                    formatMemoPointer(0, one + f.offset, f.len);
                    continue;
                }
                const QByteArray blocks = memoBlocks(text);
                formatMemoPointer(nextBlock, one + f.offset, f.len);
                nextBlock += quint32(blocks.size() / kMemoBlock);
                memoOut.append(blocks);
            }
        } else {
            for (const Field* f : std::as_const(memoFields))
                formatMemoPointer(0, one + f->offset, f->len);
        }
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
    writePoint((QByteArray(hookPrefix) + ":records-written").constData());
    QByteArray head = headerBytes;
    head[0] = static_cast<char>(hdr.hasMemo() ? 0x83 : 0x03);
    putCountAndDate(head.data(), n);
    if (!disk::WriteAt(tfd, head.constData(), head.size(), 0, target).isYes()) {
        *why = QStringLiteral("cannot write %1: %2").arg(target, errnoText());
        w.abort();
        return false;
    }
    if (nfd >= 0) {
        const QByteArray mh = memoHeader(nextBlock);
        if (!disk::WriteAt(nfd, mh.constData(), mh.size(), 0, memoTarget).isYes()) {
            *why = QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText());
            w.abort();
            return false;
        }
    }
    writePoint((QByteArray(hookPrefix) + ":files-written").constData());
    if (!w.commit(why)) {
        if (pending)
            *pending = w.pending();
        return false;
    }
    if (keepFd)
        *keepFd = w.releaseTableFd();
    if (written)
        *written = n;
    return true;
}

// After pack and zap: the object continues on the new files.
bool DBSERVER::Impl::adoptNewFiles(int newFd, quint32 newCount, const QString& func)
{
    cacheCount = 0;
    map.forget();
    // The files replaced: nothing of theirs is read or written again.
    if (fd >= 0)
        disk::Drop(fd);
    fd = newFd;
    tableUnsynced = memoUnsynced = false;   // the new pair is on the disk
    if (mfd >= 0) {
        disk::Drop(mfd);
        const disk::Opened reopened = disk::Open(memoPath, O_RDWR);
        mfd = reopened.isYes() ? reopened.fd : -1;
        if (!reopened.isYes())
            return failRaise(EG_OPEN, 1001, QStringLiteral("OPEN"), func, memoPath,
                             QStringLiteral("%1: cannot reopen the memo file: %2")
                                 .arg(memoPath, disk::CauseOf(reopened.error)));
    }
    QByteArray head(hdr.headerLen, '\0');
    if (disk::ReadExactly(fd, head.data(), head.size(), 0, path).isYes()) {
        headerBytes = head;
        headerUnread = false;
    } else {
        // The new files are in place (their count is known), but nothing
        // is counted from the header this object holds until it is read.
        headerUnread = true;
    }
    count = newCount;
    locks.clear();
    flocked = false;
    return true;
}

// ---------------------------------------------------------------------------

bool DBSERVER::PACK()
{
    const TellSettledAtEnd tell;
    const ERRORFRAME frame(QStringLiteral("DBSERVER:PACK"));
    d->lastWrite = {};
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only: PACK refused").arg(d->fileName()));
    if (d->shared)
        return d->refuse(QStringLiteral("PACK needs exclusive use of %1").arg(d->fileName()));
    if (!d->sync() || !d->exclusiveWriteAllowed())
        return false;
    QString why;
    int newFd = -1;
    quint32 n = 0;
    bool pending = false;
    const bool ok = d->writeTable(d->path, d->hdr.hasMemo() ? d->memoPath : QString(), "pack",
        [&](auto add) {
            return d->scanRecords(1, d->count, [&](quint32, const char* p) {
                return p[0] == '*' ? true : add(p);
            });
        },
        &n, &newFd, &why, nullptr, &pending);
    if (pending) {
        d->lastWrite.UNFINISHED = true;
        return closeUnfinished(d.get(), QStringLiteral("PACK"), why);
    }
    if (!ok)
        return d->failRaise(EG_WRITE, 1011, QStringLiteral("PACK"), QStringLiteral("DBSERVER:PACK"), d->path,
                            QStringLiteral("%1: PACK failed: %2").arg(d->path, why));
    if (!d->adoptNewFiles(newFd, n, QStringLiteral("DBSERVER:PACK")))
        return false;
    if (d->order) {
        bool whole = true;
        d->order->entries = d->buildEntries(*d->order->expr, d->order->unique, &whole);
        d->order->stale = !whole;
        d->order->dirty = true;
        d->saveOrder(QStringLiteral("DBSERVER:PACK"));
    }
    d->goTop();
    return true;
}

bool DBSERVER::ZAP()
{
    const TellSettledAtEnd tell;
    const ERRORFRAME frame(QStringLiteral("DBSERVER:ZAP"));
    d->lastWrite = {};
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only: ZAP refused").arg(d->fileName()));
    if (d->shared)
        return d->refuse(QStringLiteral("ZAP needs exclusive use of %1").arg(d->fileName()));
    if (!d->sync() || !d->exclusiveWriteAllowed())
        return false;
    QString why;
    int newFd = -1;
    quint32 n = 0;
    bool pending = false;
    const bool ok = d->writeTable(d->path, d->hdr.hasMemo() ? d->memoPath : QString(), "zap",
                                  [](auto) { return true; }, &n, &newFd, &why, nullptr, &pending);
    if (pending) {
        d->lastWrite.UNFINISHED = true;
        return closeUnfinished(d.get(), QStringLiteral("ZAP"), why);
    }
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

bool DBSERVER::COPYTO(const QString& path)
{
    const TellSettledAtEnd tell;
    const ERRORFRAME frame(QStringLiteral("DBSERVER:COPYTO"), {path});
    d->lastWrite = {};
    if (!d->open)
        return false;
    d->sync();
    const QString func = QStringLiteral("DBSERVER:COPYTO");
    const QString target = resolveTableName(path, QStringLiteral(".dbf"));
    if (target.isEmpty())
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, path,
                            QStringLiteral("Invalid table name: \"%1\"").arg(path));
    const DiskAnswer onto = sameFileAnswer(target, d->path);
    if (onto.unknown())
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: nothing was copied: %2").arg(target, onto.why));
    if (onto.isYes())
        return d->refuse(QStringLiteral("%1 cannot be copied onto itself").arg(d->path));
    const DiskAnswer inUse = tableInUse(target);
    if (inUse.unknown())
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: nothing was copied: %2").arg(target, inUse.why));
    if (inUse.isYes()) {
        NETERR(true);
        return d->refuse(QStringLiteral("%1 is in use elsewhere: COPY refused").arg(target));
    }
    const QString memoTarget = d->hdr.hasMemo() ? memoPathFor(target) : QString();
    // "t.dbf" copied to "t.bak" would put the copy's memo file over t.dbt,
    // whose blocks the records of t.dbf point to.
    if (!memoTarget.isEmpty()) {
        DiskAnswer foreign = sameFileAnswer(memoTarget, d->memoPath);
        if (foreign.isNo())
            foreign = memoOfAnotherTableAnswer(target, memoTarget);
        if (foreign.unknown())
            return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                                QStringLiteral("%1: nothing was copied: %2").arg(target, foreign.why));
        if (foreign.isYes())
            return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: the copy's memo file would replace %2, the memo file of another table")
                                .arg(target, memoTarget));
    }
    QString why;
    bool busy = false, pending = false;
    const bool ok = d->writeTable(target, memoTarget, "copy",
                                  [&](auto add) { return d->visitVisible([&](quint32, const char* p) { return add(p); }); },
                                  nullptr, nullptr, &why, &busy, &pending);
    if (busy) {
        NETERR(true);
        return d->refuse(QStringLiteral("%1 is in use elsewhere: COPY refused").arg(target));
    }
    d->lastWrite.UNFINISHED = pending;
    if (!ok)
        return d->failRaise(EG_CREATE, 1004, QStringLiteral("COPY"), func, target,
                            QStringLiteral("%1: COPY %2: %3").arg(target, pending ? QStringLiteral("is not finished") : QStringLiteral("failed"), why));
    return true;
}

bool DBSERVER::APPENDFROM(const QString& path)
{
    const ERRORFRAME frame(QStringLiteral("DBSERVER:APPENDFROM"), {path});
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    d->sync();
    const QString source = resolveTableName(path, QStringLiteral(".dbf"));
    const DiskAnswer itself = source.isEmpty() ? DiskAnswer::no() : sameFileAnswer(source, d->path);
    if (itself.unknown())
        return d->refuse(QStringLiteral("%1: nothing was appended: %2").arg(d->path, itself.why));
    if (itself.isYes())
        return d->refuse(QStringLiteral("%1 cannot be appended to itself").arg(d->path));
    DBSERVER src(source.isEmpty() ? path : source, true, true);
    if (!src.USED())
        return d->refuse(src.STATUS());
    return APPENDFROM(src);
}

bool DBSERVER::APPENDFROM(DBSERVER& src)
{
    if (!d->open)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (&src == this || !src.d->open)
        return d->refuse(!src.d->open ? src.STATUS() : QStringLiteral("%1 cannot be appended to itself").arg(d->path));
    d->sync();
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
    // A source whose records cannot all be read appends none past the
    // failure and is no success: never are its records taken for fewer.
    const bool read = src.d->visitVisible([&](quint32 r, const char* p) {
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
        // A record whose text could not be read or stored is not appended
        // without it, then or later: it is taken back, and the copy stops.
        if (!ok) {
            d->dropChange();
            return false;
        }
        d->dirty = true;
        return true;
    });
    if (!read && ok) {
        ok = false;
        d->lastError = QStringLiteral("%1: nothing more was appended: %2").arg(d->path, src.d->lastError);
    }
    ok = d->sync() && ok;
    return ok;
}

bool DBSERVER::CREATE(const QString& path, const DBSTRUCTURE& structure, QString* error)
{
    const TellSettledAtEnd tell;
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
    {
        const QString folder = disk::FolderOf(target);
        struct stat st;
        if (const DiskAnswer looked = disk::Look(folder, &st, true); !looked.isYes()) {
            if (looked.unknown())
                return fail(QStringLiteral("%1: its folder cannot be looked at: %2").arg(target, errnoText()));
            return fail(QStringLiteral("%1: the folder does not exist").arg(target));
        }
        if (!S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1: the folder does not exist").arg(target));
    }
    const DiskAnswer inUse = tableInUse(target);
    if (inUse.unknown())
        return fail(QStringLiteral("%1 was not created: %2").arg(target, inUse.why));
    if (inUse.isYes()) {
        NETERR(true);
        return fail(QStringLiteral("%1 is in use elsewhere: it cannot be created anew").arg(target));
    }
    bool memo = false;
    for (const Field& f : *fields)
        memo = memo || f.type == 'M';
    const QString memoTarget = memoPathFor(target);
    // The memo file of the same base name may belong to another table
    // ("t.dbf" beside a new "t.bak"): it is neither replaced nor removed.
    const DiskAnswer foreign = memoOfAnotherTableAnswer(target, memoTarget);
    if (foreign.unknown())
        return fail(QStringLiteral("%1 was not created: %2").arg(target, foreign.why));
    const bool foreignMemo = foreign.isYes();
    if (memo && foreignMemo)
        return fail(QStringLiteral("%1: its memo file would replace %2, the memo file of another table")
                        .arg(target, memoTarget));
    // The replaced table stays locked until the new one is in place.
    PairWriter w(target, memo ? memoTarget : QString());
    if (!w.begin(&why)) {
        if (!w.busy())
            return fail(why);
        NETERR(true);
        return fail(QStringLiteral("%1 is in use elsewhere: it cannot be created anew").arg(target));
    }
    QByteArray head = buildHeader(*fields, 0);
    head.append('\x1A');
    if (!disk::WriteAt(w.tableFd(), head.constData(), head.size(), 0, target).isYes())
        return fail(QStringLiteral("cannot write %1: %2").arg(target, errnoText()));
    if (memo) {
        const QByteArray mh = memoHeader(1);
        if (!disk::WriteAt(w.memoFd(), mh.constData(), mh.size(), 0, memoTarget).isYes())
            return fail(QStringLiteral("cannot write %1: %2").arg(memoTarget, errnoText()));
    }
    writePoint("create:files-written");
    if (!w.commit(&why))
        return fail(why);
    // The replaced table's memo file: a table without memo fields never
    // reads it, so one that cannot be looked at stays.
    // One that cannot be removed stays beside it, read by no table.
    struct stat mst;
    if (!memo && !foreignMemo && disk::Look(memoTarget, &mst, true).isYes() && S_ISREG(mst.st_mode))
        (void)disk::Remove(memoTarget);
    return true;
}
