// Memo texts in the memo file (.dbt): reading a text from its block (never
// past the file), laying a text out in whole blocks, the header block with
// the next free block, and the 10-byte block pointers of memo fields.
#include "platform/dbf/dbfcore.h"

#include "platform/disk/disk.h"

#include <charconv>
#include <cstring>
#include <sys/stat.h>

namespace cvd::dbfcore {

bool readMemo(int fd, quint32 block, QByteArray* text, QString* error)
{
    text->clear();
    if (block == 0) {
        if (error)
            *error = QStringLiteral("memo pointer 0 names the header block");
        return false;
    }
    // A size that cannot be read says nothing of the pointer.
    const disk::Sized sized = disk::SizeOf(fd, QString());
    if (!sized.isYes()) {
        if (error)
            *error = QStringLiteral("the size of the memo file cannot be read: %1").arg(errnoText());
        return false;
    }
    const qint64 size = sized.size;
    const qint64 start = qint64(block) * kMemoBlock;
    if (start >= size) {
        if (error)
            *error = QStringLiteral("memo pointer %1 points past the end of the memo file (%2 blocks)")
                         .arg(block).arg((size + kMemoBlock - 1) / kMemoBlock);
        return false;
    }
    constexpr qint64 kMaxMemo = 64LL * 1024 * 1024;
    qint64 pos = start;
    qint64 chunk = kMemoBlock;
    while (pos < size && text->size() < kMaxMemo) {
        const qint64 want = std::min(chunk, size - pos);
        const qsizetype old = text->size();
        text->resize(old + want);
        const disk::Moved read = disk::ReadAt(fd, text->data() + old, want, pos, QString());
        const qint64 got = read.isYes() ? read.bytes : -1;
        if (!read.isYes()) {
            text->clear();
            if (error)
                *error = QStringLiteral("cannot read the memo file: %1").arg(errnoText());
            return false;
        }
        text->resize(old + got);
        const qsizetype end = text->indexOf('\x1A', old);
        if (end >= 0) {
            text->truncate(end);
            return true;
        }
        if (got < want)
            break;
        pos += got;
        chunk = std::min<qint64>(chunk * 2, 1 << 20);
    }
    return true;   // no terminator before the end of the file: the text up to there
}

QByteArray memoBlocks(const QByteArray& text)
{
    QByteArray out = text;
    out.append("\x1A\x1A", 2);
    const qsizetype rest = out.size() % kMemoBlock;
    if (rest)
        out.append(kMemoBlock - rest, '\0');
    return out;
}

QByteArray memoHeader(quint32 nextFree)
{
    QByteArray h(kMemoBlock, '\0');
    put32(h.data(), nextFree);
    h[16] = 0x03;
    return h;
}

qint64 parseMemoPointer(const char* field, int width)
{
    int i = 0, j = width;
    while (i < j && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    while (j > i && (field[j - 1] == ' ' || field[j - 1] == '\0'))
        --j;
    if (i == j)
        return 0;
    qint64 v = 0;
    for (int k = i; k < j; ++k) {
        if (field[k] < '0' || field[k] > '9')
            return -1;
        v = v * 10 + (field[k] - '0');
        if (v > 0xFFFFFFFFLL)
            return -1;
    }
    return v;
}

void formatMemoPointer(quint32 block, char* field, int width)
{
    std::memset(field, ' ', width);
    if (block == 0)
        return;
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, block);
    const int n = static_cast<int>(res.ptr - buf);
    if (n <= width)
        std::memcpy(field + width - n, buf, n);
}

} // namespace cvd::dbfcore
