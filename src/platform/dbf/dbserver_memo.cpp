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
// mark (0x1A), which must come before `bound` (the next text of the record,
// or the end of the file). Most texts end in their first block; a longer
// one is looked through for its mark in pieces that are not kept, and read
// whole once the mark is found, so that a text without one holds no memory
// and reads no byte past its bound.
MEMOTEXT readBoundedText(int fd, qint64 start, qint64 bound, const QString& name, QByteArray* text)
{
    text->clear();
    const qint64 first = std::min<qint64>(kMemoBlock, bound - start);
    QByteArray head(first, '\0');
    const disk::Moved read = disk::ReadAt(fd, head.data(), first, off_t(start), name);
    if (!read.isYes())
        return MEMOTEXT::UNREAD;
    head.truncate(read.bytes);
    if (const qsizetype end = head.indexOf('\x1A'); end >= 0) {
        head.truncate(end);
        *text = head;
        return MEMOTEXT::READ;
    }
    if (read.bytes < first)
        return MEMOTEXT::UNMARKED;   // the file ends before the bound
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray piece(kPiece, '\0');
    qint64 end = -1;
    for (qint64 pos = start + first; pos < bound && end < 0;) {
        const qint64 want = std::min(kPiece, bound - pos);
        const disk::Moved got = disk::ReadAt(fd, piece.data(), want, off_t(pos), name);
        if (!got.isYes())
            return MEMOTEXT::UNREAD;
        const qsizetype at = QByteArrayView(piece.constData(), got.bytes).indexOf('\x1A');
        if (at >= 0)
            end = pos + at;
        else if (got.bytes < want)
            return MEMOTEXT::UNMARKED;
        pos += got.bytes;
    }
    if (end < 0)
        return MEMOTEXT::UNMARKED;
    text->resize(end - start);
    const DiskAnswer whole = disk::ReadExactly(fd, text->data(), end - start, off_t(start), name);
    if (whole.unknown()) {
        text->clear();
        return MEMOTEXT::UNREAD;
    }
    if (!whole.isYes()) {
        text->clear();
        return MEMOTEXT::UNMARKED;   // the file shrank under the read
    }
    if (const qsizetype mark = text->indexOf('\x1A'); mark >= 0)
        text->truncate(mark);
    return MEMOTEXT::READ;
}

} // namespace

// The memo text of field f in a record; empty, with *failed set (when
// given), when the pointer is garbage or the text cannot be read.
//
// A text ends with its end mark before the block of the record's next text
// (the texts of one record never share a block), or before the end of the
// file: one that does not is damaged and reads as no text, without reading
// past that bound. So reading every text of a record reads no more than the
// memo file holds, and keeps no more, whatever a damaged file lacks.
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
    // A text without its end mark is told by the check of the memo file
    // that the readers of texts make (memocheck.h), not once more here.
    bool unmarked = false;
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
            qint64 bound = sized.size;
            for (const Field& g : hdr.fields) {
                if (g.type != 'M')
                    continue;
                const qint64 other = parseMemoPointer(record + g.offset, g.len);
                if (other > block && other * kMemoBlock < bound)
                    bound = other * kMemoBlock;
            }
            switch (readBoundedText(mfd, startAt, bound, memoPath, &text)) {
            case MEMOTEXT::READ:
                break;
            case MEMOTEXT::UNREAD:
                unread = true;
                why = QStringLiteral("%1: cannot read the memo file: %2").arg(where, errnoText());
                break;
            case MEMOTEXT::UNMARKED:
                unmarked = true;
                why = bound < sized.size
                          ? QStringLiteral("%1: the text at block %2 has no end mark before the next text of the "
                                           "record, at block %3")
                                .arg(where)
                                .arg(block)
                                .arg(bound / kMemoBlock)
                          : QStringLiteral("%1: the text at block %2 has no end mark before the end of the memo file")
                                .arg(where)
                                .arg(block);
                break;
            }
        }
    }
    if (!why.isEmpty()) {
        if (failed)
            *failed = true;
        if (damaged)
            *damaged = !unread;
        // A field read of a text without its end mark gives its value (no
        // text), and leaves no error behind: the check of the memo file
        // tells the damage. A copy stops on it with this cause.
        if (report && unmarked)
            return QByteArray();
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
