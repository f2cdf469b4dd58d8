// DBSERVER: reading memo texts and appending new ones to the memo file (in
// shared use under the memo file's lock).

#include "platform/dbf/dbserver_p.h"

using namespace cvd::dbfcore;

namespace {

// What a read of one memo text found.
enum class MEMOTEXT {
    READ,       // the text, up to its end mark
    UNMARKED,   // no end mark before the bound: the text runs into another one, or to the end of the file
    UNREAD,     // a read failed (errno set)
};

// Reads the text that starts at byte `start` of the memo file, up to its end
// mark (0x1A), which comes before the bound `boundOf` gives (the next text
// of the record, or the end of the file, `size`). A text without a mark before its bound is what the
// file holds up to there (UNMARKED): no byte past the bound is read or kept.
template <typename Bound>
MEMOTEXT readBoundedText(int fd, qint64 start, qint64 size, Bound boundOf, const QString& name, QByteArray* text)
{
    text->clear();
    // Most texts end in their first block, which no other text shares: the
    // bound is looked for only when the text goes on past it. A longer text
    // is read in pieces that grow up to 1 MB.
    qint64 bound = std::min(size, start + kMemoBlock);
    bool bounded = false;
    qint64 piece = kMemoBlock;
    for (qint64 pos = start;;) {
        if (pos >= bound) {
            if (bounded || bound >= size)
                break;
            bound = boundOf();
            bounded = true;
            if (pos >= bound)
                break;
        }
        const qint64 want = std::min(piece, bound - pos);
        const qsizetype old = text->size();
        text->resize(old + want);
        const disk::Moved got = disk::ReadAt(fd, text->data() + old, want, off_t(pos), name);
        if (!got.isYes()) {
            text->clear();
            return MEMOTEXT::UNREAD;
        }
        text->resize(old + got.bytes);
        if (const qsizetype end = text->indexOf('\x1A', old); end >= 0) {
            text->truncate(end);
            return MEMOTEXT::READ;
        }
        if (got.bytes < want)
            break;   // the file ends before the bound
        pos += got.bytes;
        piece = std::min<qint64>(piece * 2, 1 << 20);
    }
    return MEMOTEXT::UNMARKED;
}

} // namespace

// The memo text of field f in a record; empty, with *failed set (when
// given), when the pointer is garbage or the text cannot be read.
//
// A text ends with its end mark before the block of the record's next text
// (the texts of one record never share a block), or before the end of the
// file: one that does not reads as what the file holds up to there, and no
// byte past that bound is read. So the texts of a record read and keep no
// more than the memo file holds, whatever a damaged file lacks.
QByteArray DBSERVER::Impl::memoBytes(const char* record, const Field& f, quint32 r, bool report, bool* failed,
                                     bool* damaged)
{
    if (failed)
        *failed = false;
    if (damaged)
        *damaged = false;
    if (mfd < 0)
        return QByteArray();
    const qint64 block = parseMemoPointer(record + f.offset, f.len);
    if (block == 0)
        return QByteArray();
    QString why;
    QByteArray text;
    const QString where = r ? QStringLiteral("the memo field %1 of record %2").arg(f.name).arg(r)
                            : QStringLiteral("the memo field %1").arg(f.name);
    // A text within the file that could not be read is a read that failed,
    // not a damaged field; so is a file whose size cannot be read.
    bool unread = false;
    if (block < 0) {
        why = QStringLiteral("%1 holds no block number").arg(where);
    } else {
        const disk::Sized sized = disk::SizeOf(mfd, memoPath);
        const qint64 startAt = block * kMemoBlock;
        if (!sized.isYes()) {
            unread = true;
            why = QStringLiteral("%1: the size of the memo file cannot be read: %2").arg(where, errnoText());
        } else if (block == 0 || startAt >= sized.size) {
            why = QStringLiteral("%1: memo pointer %2 points past the end of the memo file (%3 blocks)")
                      .arg(where)
                      .arg(block)
                      .arg((sized.size + kMemoBlock - 1) / kMemoBlock);
        } else {
            const auto boundOf = [&]() {
                qint64 bound = sized.size;
                for (const Field& g : hdr.fields) {
                    if (g.type != 'M')
                        continue;
                    const qint64 other = parseMemoPointer(record + g.offset, g.len);
                    if (other > block && other * kMemoBlock < bound)
                        bound = other * kMemoBlock;
                }
                return bound;
            };
            switch (readBoundedText(mfd, startAt, sized.size, boundOf, memoPath, &text)) {
            case MEMOTEXT::READ:
                break;
            case MEMOTEXT::UNREAD:
                unread = true;
                why = QStringLiteral("%1: cannot read the memo file: %2").arg(where, errnoText());
                break;
            case MEMOTEXT::UNMARKED:
                // The text up to its bound, as the file holds it: the check
                // of the memo file that the readers of texts make
                // (memocheck.h) tells the missing end mark.
                break;
            }
        }
    }
    if (!why.isEmpty()) {
        if (failed)
            *failed = true;
        if (damaged)
            *damaged = !unread;
        lastError = QStringLiteral("%1: %2").arg(memoPath, why);
        if (report && !memoErrorRaised) {
            memoErrorRaised = true;
            raise(unread ? EG_READ : EG_CORRUPTION, unread ? 1010 : 1012, QStringLiteral("READ"),
                  QStringLiteral("DBSERVER:FIELDGET"), memoPath, lastError, false, {f.name});
        }
        return QByteArray();
    }
    return text;
}

// Appends a memo text to the memo file; the block number, 0 on failure.
quint32 DBSERVER::Impl::writeMemo(const QByteArray& text, int targetFd, const QString& targetPath, bool lock)
{
    const QByteArray blocks = memoBlocks(text);
    if (lock && lockRegionWaitTold(targetFd, targetPath, true, kLockBase, 1, kAppendWaitMs) != LockResult::Ok) {
        lastError = QStringLiteral("%1: the memo file is locked elsewhere").arg(targetPath);
        NETERR(true);
        return 0;
    }
    auto done = [&](quint32 v) {
        if (lock)
            unlockRegion(targetFd, kLockBase, 1);
        return v;
    };
    // The next block is where the file ends: never over blocks that exist,
    // and never far beyond the end, whatever a damaged header says. A size
    // that cannot be read places the text nowhere: nothing is written.
    const disk::Sized sized = disk::SizeOf(targetFd, targetPath);
    if (!sized.isYes()) {
        lastError = QStringLiteral("%1; the text was not written").arg(sized.why);
        const quint32 none = done(0);
        raise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:FIELDPUT"), targetPath, lastError);
        return none;
    }
    const qint64 size = sized.size;
    const qint64 used = (std::max<qint64>(size, kMemoBlock) + kMemoBlock - 1) / kMemoBlock;
    if (used > 0xFFFFFFFFLL) {
        lastError = QStringLiteral("%1: the memo file is full").arg(targetPath);
        return done(0);
    }
    const quint32 next = quint32(used);
    // A new text goes past the header block and every block in the file; a
    // shared writer appends under the memo file's lock.
    if (!DBF_INVARIANT(next >= 1 && qint64(next) * kMemoBlock >= size, "a memo text placed past the blocks in the file")) {
        refuseBroken("a memo text placed past the blocks in the file", QStringLiteral("DBSERVER:FIELDPUT"));
        return done(0);
    }
    if (!DBF_INVARIANT(targetFd != mfd || !shared || lock || memoLockHeld, "the memo file's lock held by a shared writer")) {
        refuseBroken("the memo file's lock held by a shared writer", QStringLiteral("DBSERVER:FIELDPUT"));
        return done(0);
    }
    const qint64 after = qint64(next) + blocks.size() / kMemoBlock;
    if (after > 0xFFFFFFFFLL) {
        lastError = QStringLiteral("%1: the memo file is full").arg(targetPath);
        return done(0);
    }
    char nb[4];
    for (int i = 0; i < 4; ++i)
        nb[i] = static_cast<char>((quint32(after) >> (8 * i)) & 0xFF);
    if (targetFd == mfd)
        memoUnsynced = true;
    if (!disk::WriteAt(targetFd, blocks.constData(), blocks.size(), off_t(next) * kMemoBlock, targetPath).isYes()
        || !disk::WriteAt(targetFd, nb, 4, 0, targetPath).isYes()) {
        lastError = QStringLiteral("%1: cannot write: %2").arg(targetPath, errnoText());
        raise(EG_WRITE, 1011, QStringLiteral("WRITE"), QStringLiteral("DBSERVER:FIELDPUT"), targetPath, lastError);
        return done(0);
    }
    return done(next);
}
