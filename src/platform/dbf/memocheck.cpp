// Signs that a memo file does not hold the texts its table names
// (memocheck.h). The table and the memo file are read through descriptions
// of their own, without locks: the check only reads.
#include "platform/dbf/memocheck.h"

#include "platform/dbf/dbfcore.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

using namespace cvd::dbfcore;

namespace {

struct FD {
    explicit FD(const QString& path) : fd(path.isEmpty() ? -1 : openFile(path, O_RDONLY)) {}
    ~FD()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FD(const FD&) = delete;
    FD& operator=(const FD&) = delete;
    int fd;
};

// The memo pointers of the named fields of record recno; empty when the
// table or the record cannot be read (opening the table tells that).
QList<qint64> recordPointers(int fd, int recno, const QStringList& fields)
{
    const qint64 size = fileSizeOf(fd);
    QByteArray head(kFileHeaderSize, '\0');
    if (size < kFileHeaderSize || !preadAll(fd, head.data(), head.size(), 0))
        return {};
    QString why;
    int needed = 0;
    std::optional<Header> h = parseHeader(head, size, &why, &needed);
    if (!h && needed > 0) {
        head.resize(needed);
        if (!preadAll(fd, head.data(), needed, 0))
            return {};
        h = parseHeader(head, size, &why, &needed);
    }
    if (!h || recno < 1 || quint32(recno) > h->count)
        return {};
    QByteArray record(h->recordLen, '\0');
    if (!preadAll(fd, record.data(), record.size(), off_t(h->headerLen) + off_t(recno - 1) * h->recordLen))
        return {};
    QList<qint64> out;
    for (const Field& f : h->fields)
        if (f.type == 'M' && fields.contains(f.name, Qt::CaseInsensitive))
            out << parseMemoPointer(record.constData() + f.offset, f.len);
    return out;
}

struct TEXTSIGNS {
    bool ENDMARK = true;    // ends with two 0x1A bytes
    bool CONTROLS = false;  // holds a control code no stored text holds
};

TEXTSIGNS textSigns(int fd, qint64 block, qint64 size)
{
    TEXTSIGNS s;
    constexpr qint64 kChunk = 64 * 1024;
    constexpr qint64 kMaxMemo = 64LL * 1024 * 1024;   // as far as a field is read
    QByteArray buf;
    for (qint64 pos = block * kMemoBlock; pos < size && pos < block * kMemoBlock + kMaxMemo; pos += kChunk) {
        buf.resize(int(std::min(kChunk + 1, size - pos)));
        const qint64 got = preadSome(fd, buf.data(), buf.size(), off_t(pos));
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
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

} // namespace

QString DbMemoPath(const QString& table)
{
    const QString path = resolveTableName(table, QStringLiteral(".dbf"));
    if (path.isEmpty())
        return QString();
    const QString memo = memoPathFor(path);
    return QFileInfo::exists(memo) ? memo : QString();
}

QStringList DbMemoFaults(const QString& table, int recno, const QStringList& fields)
{
    const QString memoPath = DbMemoPath(table);
    if (memoPath.isEmpty())
        return {};
    const FD dbf(resolveTableName(table, QStringLiteral(".dbf")));
    const FD memo(memoPath);
    if (dbf.fd < 0 || memo.fd < 0)
        return {};
    QStringList signs;
    const qint64 size = fileSizeOf(memo.fd);
    const qint64 blocks = (size + kMemoBlock - 1) / kMemoBlock;
    char hb[4];
    if (size >= 4 && preadAll(memo.fd, hb, 4, 0)) {
        const quint32 next = le32(hb);
        if (next == 0 || qint64(next) > blocks)
            signs << QStringLiteral("its header gives block %1 as the next free one, but the file holds %2 blocks")
                         .arg(next)
                         .arg(blocks);
    }
    int texts = 0, unmarked = 0, controls = 0;
    for (const qint64 block : recordPointers(dbf.fd, recno, fields)) {
        if (block <= 0 || block * kMemoBlock >= size)
            continue;   // no text, or one reading the field tells
        ++texts;
        const TEXTSIGNS s = textSigns(memo.fd, block, size);
        unmarked += s.ENDMARK ? 0 : 1;
        controls += s.CONTROLS ? 1 : 0;
    }
    auto ofTexts = [texts](int n, const char* one, const char* many) {
        return texts == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n).arg(texts);
    };
    if (unmarked > 0)
        signs << ofTexts(unmarked, "the text read lacks the end mark of a stored text",
                         "%1 of the %2 texts read lack the end mark of a stored text");
    if (controls > 0)
        signs << ofTexts(controls, "the text read holds control codes that no stored text holds",
                         "%1 of the %2 texts read hold control codes that no stored text holds");
    return signs;
}

bool DbTellMemoFaults(const QString& table, int recno, const QStringList& fields, const QString& what)
{
    const QStringList signs = DbMemoFaults(table, recno, fields);
    if (signs.isEmpty())
        return true;
    const QString memo = DbMemoPath(table);
    QString text = QStringLiteral("%1 does not hold the texts of %2 as they were stored: it is damaged or another file:")
                       .arg(QFileInfo(memo).fileName(), what);
    for (const QString& s : signs)
        text += QStringLiteral("\n- ") + s;
    text += QStringLiteral("\nWhat those fields show and print is not what was saved.");
    raise(EG_CORRUPTION, 1012, QStringLiteral("READ"), QStringLiteral("DBSERVER:FIELDGET"), memo, text, false, {});
    return false;
}
