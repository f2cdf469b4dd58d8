// Signs that a memo file does not hold the texts its table names
// (memocheck.h). The table and the memo file are read through descriptions
// of their own, without locks: the check only reads.
#include "platform/dbf/memocheck.h"

#include "platform/dbf/dbfcore.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace cvd::dbfcore;

namespace {

struct FD {
    explicit FD(const QString& path)
    {
        if (path.isEmpty())
            return;
        const disk::Opened opened = disk::Open(path, O_RDONLY);
        fd = opened.isYes() ? opened.fd : -1;
        error = opened.error;
    }
    ~FD()
    {
        if (fd >= 0)
            disk::Drop(fd);     // only read
    }
    FD(const FD&) = delete;
    FD& operator=(const FD&) = delete;
    int fd = -1;
    int error = 0;   // of a failed open
};

// The memo pointers of the named fields of record recno (*out) and of all
// its memo fields (*all); empty when the table or the record holds none
// (opening the table tells a damaged one). A call that failed is no answer:
// false, with *why naming the table.
bool recordPointers(int fd, const QString& table, int recno, const QStringList& fields, QList<qint64>* out,
                    QList<qint64>* all, QString* why)
{
    auto unread = [&]() {
        *why = QStringLiteral("%1 cannot be read: %2").arg(table, errnoText());
        return false;
    };
    qint64 size = 0;
    std::optional<Header> h;
    if (!readHeader(fd, table, &h, &size, why))
        return false;
    if (!h || recno < 1 || quint32(recno) > h->count)
        return true;
    QByteArray record(h->recordLen, '\0');
    if (!disk::ReadExactly(fd, record.data(), record.size(), off_t(h->headerLen) + off_t(recno - 1) * h->recordLen, table).isYes())
        return unread();
    for (const Field& f : h->fields) {
        if (f.type != 'M')
            continue;
        const qint64 block = parseMemoPointer(record.constData() + f.offset, f.len);
        *all << block;
        if (fields.contains(f.name, Qt::CaseInsensitive))
            *out << block;
    }
    return true;
}

struct TEXTSIGNS {
    bool ENDMARK = true;    // ends with two 0x1A bytes
    bool CONTROLS = false;  // holds a control code no stored text holds
    bool UNREAD = false;    // a read failed: nothing is told of the text
};

// The signs of the text at `block`, looked at up to `bound` (the next text
// of its record, or the end of the file): a text whose end mark does not
// come before it lacks one, as reading the field finds (dbserver_memo.cpp).
TEXTSIGNS textSigns(int fd, qint64 block, qint64 bound)
{
    TEXTSIGNS s;
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buf;
    for (qint64 pos = block * kMemoBlock; pos < bound; pos += kChunk) {
        // The byte after the mark is looked at too, also past the bound.
        buf.resize(int(std::min(kChunk, bound - pos) + 1));
        const disk::Moved read = disk::ReadAt(fd, buf.data(), buf.size(), off_t(pos), QString());
        if (!read.isYes()) {
            s.UNREAD = true;
            return s;
        }
        const qint64 got = read.bytes;
        if (got == 0)
            break;
        for (qint64 i = 0; i < got && pos + i < bound; ++i) {
            const uchar c = uchar(buf[i]);
            if (c == 0x1A) {
                s.ENDMARK = i + 1 < got && uchar(buf[i + 1]) == 0x1A;
                return s;
            }
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                s.CONTROLS = true;
            if (i + 1 == kChunk)
                break;   // the byte after the chunk is read again with the next one
        }
    }
    s.ENDMARK = false;
    return s;
}

// The signs seen, and what could not be looked at or read ("" when every
// call answered): a check that could not look has seen nothing either way.
struct MEMOCHECK {
    QStringList SIGNS;
    QString UNCHECKED;
};

MEMOCHECK checkMemo(const QString& table, int recno, const QStringList& fields)
{
    MEMOCHECK out;
    const QString memoPath = DbMemoPath(table);
    if (memoPath.isEmpty())
        return out;
    const QString tablePath = resolveTableName(table, QStringLiteral(".dbf"));
    const FD dbf(tablePath);
    if (dbf.fd < 0) {
        out.UNCHECKED = QStringLiteral("%1 cannot be opened: %2").arg(tablePath, errnoText());
        return out;
    }
    const FD memo(memoPath);
    if (memo.fd < 0) {
        out.UNCHECKED = QStringLiteral("%1 cannot be opened: %2").arg(memoPath, errnoText());
        return out;
    }
    const disk::Sized sized = disk::SizeOf(memo.fd, memoPath);
    if (!sized.isYes()) {
        out.UNCHECKED = sized.why;
        return out;
    }
    const qint64 size = sized.size;
    const qint64 blocks = (size + kMemoBlock - 1) / kMemoBlock;
    char hb[4];
    if (size >= 4) {
        if (!disk::ReadExactly(memo.fd, hb, 4, 0, memoPath).isYes()) {
            out.UNCHECKED = QStringLiteral("%1 cannot be read: %2").arg(memoPath, errnoText());
            return out;
        }
        const quint32 next = le32(hb);
        if (next == 0 || qint64(next) > blocks)
            out.SIGNS << QStringLiteral("its header gives block %1 as the next free one, but the file holds %2 blocks")
                             .arg(next)
                             .arg(blocks);
    }
    QList<qint64> pointers;
    QList<qint64> all;
    if (!recordPointers(dbf.fd, tablePath, recno, fields, &pointers, &all, &out.UNCHECKED))
        return out;
    int texts = 0, unmarked = 0, controls = 0;
    for (const qint64 block : std::as_const(pointers)) {
        if (block <= 0 || block * kMemoBlock >= size)
            continue;   // no text, or one reading the field tells
        // The texts of one record never share a block: each is looked at
        // up to the next one, so the whole record is read at most once.
        qint64 bound = size;
        for (const qint64 other : std::as_const(all))
            if (other > block && other * kMemoBlock < bound)
                bound = other * kMemoBlock;
        const TEXTSIGNS s = textSigns(memo.fd, block, bound);
        if (s.UNREAD) {
            out.UNCHECKED = QStringLiteral("%1 cannot be read: %2").arg(memoPath, errnoText());
            return out;
        }
        ++texts;
        unmarked += s.ENDMARK ? 0 : 1;
        controls += s.CONTROLS ? 1 : 0;
    }
    auto ofTexts = [texts](int n, const char* one, const char* many) {
        return texts == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n).arg(texts);
    };
    if (unmarked > 0)
        out.SIGNS << ofTexts(unmarked, "the text read lacks the end mark of a stored text",
                             "%1 of the %2 texts read lack the end mark of a stored text");
    if (controls > 0)
        out.SIGNS << ofTexts(controls, "the text read holds control codes that no stored text holds",
                             "%1 of the %2 texts read hold control codes that no stored text holds");
    return out;
}

} // namespace

QString DbMemoPath(const QString& table)
{
    const QString path = resolveTableName(table, QStringLiteral(".dbf"));
    if (path.isEmpty())
        return QString();
    // Only a memo file proven absent is none: one that cannot be looked at
    // is checked, and the check tells what fails.
    const QString memo = memoPathFor(path);
    struct stat st;
    return disk::Look(memo, &st, true).isNo() ? QString() : memo;
}

QStringList DbMemoFaults(const QString& table, int recno, const QStringList& fields)
{
    MEMOCHECK c = checkMemo(table, recno, fields);
    if (!c.UNCHECKED.isEmpty())
        c.SIGNS << QStringLiteral("it could not be checked: %1").arg(c.UNCHECKED);
    return c.SIGNS;
}

bool DbTellMemoFaults(const QString& table, int recno, const QStringList& fields, const QString& what)
{
    const MEMOCHECK c = checkMemo(table, recno, fields);
    if (c.UNCHECKED.isEmpty() && c.SIGNS.isEmpty())
        return true;
    const QString memo = DbMemoPath(table);
    if (!c.UNCHECKED.isEmpty()) {
        raise(EG_READ, 1010, QStringLiteral("READ"), QStringLiteral("DBSERVER:FIELDGET"), memo,
              QStringLiteral("Whether %1 holds the texts of %2 as they were stored cannot be told: %3")
                  .arg(disk::NameOf(memo), what, c.UNCHECKED),
              false, {});
        return false;
    }
    if (c.SIGNS.isEmpty())
        return true;
    QString text = QStringLiteral("%1 does not hold the texts of %2 as they were stored: it is damaged or another file:")
                       .arg(disk::NameOf(memo), what);
    for (const QString& s : c.SIGNS)
        text += QStringLiteral("\n- ") + s;
    text += QStringLiteral("\nWhat those fields show and print is not what was saved.");
    raise(EG_CORRUPTION, 1012, QStringLiteral("READ"), QStringLiteral("DBSERVER:FIELDGET"), memo, text, false, {});
    return false;
}
