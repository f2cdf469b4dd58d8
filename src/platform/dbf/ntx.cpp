// .ntx index files: bulk writer (sort in memory, lay the B-tree out top-down
// with evenly filled pages, one write) and a reader that checks every offset,
// count and link before it follows it. See ntx.h for the layout.
#include "platform/dbf/ntx.h"
#include "platform/dbf/dbfcore.h"
#include "platform/files/looks.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::ntx {

namespace {

constexpr quint16 SignatureClipper = 0x0006;
constexpr int HeaderKeyTextOffset = 22;
constexpr int HeaderKeyTextSize = 256;
constexpr int HeaderUniqueOffset = 278;
constexpr int MaxKeyLength = 256;
constexpr int MaxDepth = 64;
constexpr qsizetype MaxEntries = 50'000'000;

quint16 getU16(const char* p)
{
    return quint16(uchar(p[0]) | (uchar(p[1]) << 8));
}

quint32 getU32(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16) | (quint32(uchar(p[3])) << 24);
}

void putU16(char* p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

void putU32(char* p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char(v >> 24);
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Most keys a page holds for a key length: the count word, an offset table of
// max + 1 entries and max + 1 items fill at most one page; kept even so that
// half a page is a whole number.
int maxItemsFor(int keyLength)
{
    const int itemSize = keyLength + 8;
    const int fit = (PageSize - 2) / (itemSize + 2) - 1;
    return (fit / 2) * 2;
}

class TreeBuilder {
public:
    TreeBuilder(const QList<Entry>& entries, int keyLength)
        : entries_(entries), keyLength_(keyLength), itemSize_(keyLength + 8), maxItems_(maxItemsFor(keyLength))
    {
        // capacity_[h]: most keys a tree of height h holds, (max + 1)^h - 1, saturated.
        capacity_.push_back(0);
        const quint64 limit = quint64(1) << 62;
        while (capacity_.size() < 40) {
            const quint64 prev = capacity_.back();
            const quint64 next = prev >= limit / quint64(maxItems_ + 1) ? limit : (prev + 1) * quint64(maxItems_ + 1) - 1;
            capacity_.push_back(next);
        }
    }

    // Lays out the tree after the header page; returns the root offset.
    bool run(QByteArray* out, quint32* root, QString* error)
    {
        const quint64 n = quint64(entries_.size());
        int height = 1;
        while (capacity_[height] < n)
            ++height;
        out_ = out;
        bool ok = true;
        *root = node(0, n, height, &ok);
        if (!ok)
            return fail(error, QStringLiteral("Index pages could not be laid out"));
        return true;
    }

    int maxItems() const { return maxItems_; }

private:
    quint32 newPage()
    {
        const qsizetype at = out_->size();
        out_->append(QByteArray(PageSize, '\0'));
        char* page = out_->data() + at;
        const int base = 2 + 2 * (maxItems_ + 1);
        for (int i = 0; i <= maxItems_; ++i)
            putU16(page + 2 + 2 * i, quint16(base + i * itemSize_));
        return quint32(at);
    }

    void putItem(quint32 pageOffset, int slot, quint32 left, const Entry* entry)
    {
        char* page = out_->data() + pageOffset;
        char* item = page + 2 + 2 * (maxItems_ + 1) + slot * itemSize_;
        putU32(item, left);
        if (entry) {
            putU32(item + 4, entry->recno);
            std::memcpy(item + 8, entry->key.constData(), size_t(keyLength_));
        }
    }

    // A subtree of `height` levels over entries [first, first + count).
    quint32 node(quint64 first, quint64 count, int height, bool* ok)
    {
        const quint32 offset = newPage();
        if (height == 1) {
            if (count > quint64(maxItems_)) {
                *ok = false;
                return offset;
            }
            for (quint64 i = 0; i < count; ++i)
                putItem(offset, int(i), 0, &entries_[qsizetype(first + i)]);
            putU16(out_->data() + offset, quint16(count));
            return offset;
        }
        // As few children as the level below can hold, at least two; the
        // keys between them are spread evenly so every page is about as full.
        const quint64 below = capacity_[height - 1] + 1;
        quint64 children = std::max<quint64>(2, (count + 1 + below - 1) / below);
        if (children > quint64(maxItems_ + 1) || count < children - 1) {
            *ok = false;
            return offset;
        }
        const quint64 childKeys = count - (children - 1);
        const quint64 base = childKeys / children;
        const quint64 extra = childKeys % children;
        quint64 at = first;
        for (quint64 c = 0; c < children && *ok; ++c) {
            const quint64 size = base + (c < extra ? 1 : 0);
            const quint32 child = node(at, size, height - 1, ok);
            at += size;
            if (c + 1 < children) {
                putItem(offset, int(c), child, &entries_[qsizetype(at)]);
                ++at;
            } else {
                putItem(offset, int(c), child, nullptr);
            }
        }
        putU16(out_->data() + offset, quint16(children - 1));
        return offset;
    }

    const QList<Entry>& entries_;
    const int keyLength_;
    const int itemSize_;
    const int maxItems_;
    std::vector<quint64> capacity_;
    QByteArray* out_ = nullptr;
};

// The index file, renamed into place, proven on the disk by its folder's
// flush (none needed where the filesystem cannot flush folders, FlushFolder).
// One that fails leaves the new index in place (what the folder shows) but
// not proven: the write is done, and that is told as a warning once the
// engine has let go of what it holds.
void syncFolder(const QString& path)
{
    const DiskAnswer flushed = FlushFolder(disk::FolderOf(path));
    if (flushed.isYes())
        return;
    const QString cause = disk::CauseOf(flushed.error);
    cvd::dbfcore::tellUnproven(QStringLiteral("INDEX"), path, cvd::dbfcore::unprovenText(path, QStringLiteral("written"), cause));
    cvd::dbfcore::tellSettled();
}

// A temporary file beside the target, renamed over it when complete: readers
// see the old file or the new one, never a part. Nothing is forced to disk.
// The new file keeps the old one's permissions, or gets the usual ones.
bool writeUnsynced(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto failed = [&](int code) {
        return fail(error, QStringLiteral("Cannot write index file %1: %2")
                               .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code))));
    };
    const QByteArray target = QFile::encodeName(path);
    QString temp;
    disk::Opened made;
    for (int tries = 0; !made.isYes() && tries < 8; ++tries) {
        temp = QFile::decodeName(target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp");
        made = disk::Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (!made.isYes() && made.error != EEXIST)
            break;
    }
    if (!made.isYes())
        return failed(made.error);
    const int fd = made.fd;
    // A temporary file given up is removed; one whose removal fails is
    // only a file beside the index, which no reader opens.
    // The permissions of the file replaced: one that cannot be looked at
    // is not replaced.
    struct stat old {};
    const DiskAnswer replaced = LookAt(path, &old, true);
    if (replaced.unknown()) {
        disk::Drop(fd);
        (void)disk::Remove(temp);
        return fail(error, QStringLiteral("Cannot write index file %1: %2").arg(QDir::toNativeSeparators(path), replaced.why));
    }
    // A share that keeps no permissions of its own refuses them: the index
    // takes the share's.
    if (replaced.isYes())
        (void)disk::SetMode(fd, old.st_mode & 07777, temp);
    if (const DiskAnswer written = disk::Write(fd, bytes.constData(), bytes.size(), temp); !written.isYes()) {
        disk::Drop(fd);
        (void)disk::Remove(temp);
        return failed(written.error);
    }
    DiskAnswer placed = disk::Close(fd, temp);
    if (placed.isYes())
        placed = disk::Rename(temp, path);
    if (!placed.isYes()) {
        (void)disk::Remove(temp);
        return failed(placed.error);
    }
    return true;
}

} // namespace

std::optional<QByteArray> build(const QString& keyText, int keyLength, int keyDecimals, bool unique,
                                QList<Entry> entries, QString* error)
{
    if (keyLength < 1 || keyLength > MaxKeyLength) {
        fail(error, QStringLiteral("Index key length %1 is outside 1 to %2").arg(keyLength).arg(MaxKeyLength));
        return std::nullopt;
    }
    if (keyDecimals < 0 || (keyDecimals > 0 && keyDecimals >= keyLength)) {
        fail(error, QStringLiteral("Index key decimals %1 do not fit key length %2").arg(keyDecimals).arg(keyLength));
        return std::nullopt;
    }
    if (keyText.size() >= HeaderKeyTextSize) {
        fail(error, QStringLiteral("Index key text is longer than %1 characters").arg(HeaderKeyTextSize - 1));
        return std::nullopt;
    }
    for (QChar c : keyText) {
        if (c.unicode() == 0 || c.unicode() > 0xFF) {
            fail(error, QStringLiteral("Index key text holds a character an index file cannot store"));
            return std::nullopt;
        }
    }
    if (entries.size() > MaxEntries) {
        fail(error, QStringLiteral("Too many keys for one index file (%1)").arg(entries.size()));
        return std::nullopt;
    }
    for (const Entry& e : std::as_const(entries)) {
        if (e.key.size() != keyLength) {
            fail(error, QStringLiteral("Index key of record %1 has %2 bytes, not %3").arg(e.recno).arg(e.key.size()).arg(keyLength));
            return std::nullopt;
        }
        if (e.recno == 0) {
            fail(error, QStringLiteral("Index entry with record number 0"));
            return std::nullopt;
        }
    }

    const size_t len = size_t(keyLength);
    const auto less = [len](const Entry& a, const Entry& b) {
        const int c = std::memcmp(a.key.constData(), b.key.constData(), len);
        return c != 0 ? c < 0 : a.recno < b.recno;
    };
    const auto same = [len](const Entry& a, const Entry& b) {
        return std::memcmp(a.key.constData(), b.key.constData(), len) == 0;
    };
    // Entries that come sorted (and thinned out) are taken as they are.
    const QList<Entry>& given = entries;
    if (!std::is_sorted(given.cbegin(), given.cend(), less))
        std::sort(entries.begin(), entries.end(), less);
    if (unique && std::adjacent_find(given.cbegin(), given.cend(), same) != given.cend()) {
        const auto end = std::unique(entries.begin(), entries.end(), same);
        entries.erase(end, entries.end());
    }

    // Every page but the root is at least half full: a bound on the size
    // before any memory is taken. Files past the reader's limit are refused.
    const quint64 half = quint64(std::max(1, maxItemsFor(keyLength) / 2));
    if ((2 * quint64(entries.size()) / half + 2) * PageSize > quint64(MaxFileSize)) {
        fail(error, QStringLiteral("Too many keys for one index file (%1)").arg(entries.size()));
        return std::nullopt;
    }
    TreeBuilder builder(entries, keyLength);
    QByteArray out(PageSize, '\0');
    quint32 root = 0;
    if (!builder.run(&out, &root, error))
        return std::nullopt;
    if (out.size() > MaxFileSize) {
        fail(error, QStringLiteral("Too many keys for one index file (%1)").arg(entries.size()));
        return std::nullopt;
    }

    char* h = out.data();
    putU16(h + 0, SignatureClipper);
    putU16(h + 2, 1);
    putU32(h + 4, root);
    putU32(h + 8, 0);  // no free pages
    putU16(h + 12, quint16(keyLength + 8));
    putU16(h + 14, quint16(keyLength));
    putU16(h + 16, quint16(keyDecimals));
    putU16(h + 18, quint16(builder.maxItems()));
    putU16(h + 20, quint16(builder.maxItems() / 2));
    const QByteArray text = keyText.toLatin1();
    std::memcpy(h + HeaderKeyTextOffset, text.constData(), size_t(text.size()));
    h[HeaderUniqueOffset] = unique ? 1 : 0;
    return out;
}

bool write(const QString& path, const QString& keyText, int keyLength, int keyDecimals, bool unique, QList<Entry> entries, QString* error,
           bool sync)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("No index file name given"));
    // What the name holds decides whether it may be replaced: a look that
    // fails keeps it.
    struct stat st {};
    const DiskAnswer there = LookAt(path, &st, true);
    if (there.unknown())
        return fail(error, QStringLiteral("Cannot write index file %1: %2").arg(QDir::toNativeSeparators(path), there.why));
    if (there.isYes() && S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("Cannot write index file %1: it is a folder").arg(QDir::toNativeSeparators(path)));
    if (there.isYes() && !S_ISREG(st.st_mode))
        return fail(error, QStringLiteral("Cannot write index file %1: it is not a plain file").arg(QDir::toNativeSeparators(path)));
    std::optional<QByteArray> bytes = build(keyText, keyLength, keyDecimals, unique, std::move(entries), error);
    if (!bytes)
        return false;

    if (!sync)
        return writeUnsynced(path, *bytes, error);
    const disk::QtAnswer saved = disk::SaveSynced(path, *bytes);
    if (!saved.isYes())
        return fail(error, QStringLiteral("Cannot write index file %1: %2").arg(QDir::toNativeSeparators(path), saved.cause));
    syncFolder(path);
    return true;
}

std::optional<File> parse(const QByteArray& data, QString* error)
{
    auto bad = [error](const QString& message) -> std::optional<File> {
        fail(error, message);
        return std::nullopt;
    };
    const qint64 size = data.size();
    if (size > MaxFileSize)
        return bad(QStringLiteral("Index file is too large: %1 bytes").arg(size));
    if (size < PageSize)
        return bad(QStringLiteral("Index file is truncated: %1 bytes, shorter than its header").arg(size));
    const char* d = data.constData();

    const quint16 signature = getU16(d);
    if (signature != 0x0006 && signature != 0x0106 && signature != 0x0003)
        return bad(QStringLiteral("Not an index file: signature 0x%1").arg(signature, 4, 16, QLatin1Char('0')));
    const int itemSize = getU16(d + 12);
    const int keyLength = getU16(d + 14);
    const int keyDecimals = getU16(d + 16);
    const int maxItems = getU16(d + 18);
    if (keyLength < 1 || keyLength > MaxKeyLength)
        return bad(QStringLiteral("Index file has key length %1, outside 1 to %2").arg(keyLength).arg(MaxKeyLength));
    if (itemSize != keyLength + 8)
        return bad(QStringLiteral("Index file item size %1 does not match key length %2").arg(itemSize).arg(keyLength));
    if (keyDecimals > 0 && keyDecimals >= keyLength)
        return bad(QStringLiteral("Index file key decimals %1 do not fit key length %2").arg(keyDecimals).arg(keyLength));
    if (maxItems < 1 || 2 + (maxItems + 1) * (itemSize + 2) > PageSize)
        return bad(QStringLiteral("Index file claims %1 keys a page, which do not fit a page").arg(maxItems));

    File file;
    const char* text = d + HeaderKeyTextOffset;
    const size_t textLen = strnlen(text, HeaderKeyTextSize);
    if (textLen == size_t(HeaderKeyTextSize))
        return bad(QStringLiteral("Index file is damaged: its key text has no end within %1 bytes (at most %2 characters)")
                       .arg(HeaderKeyTextSize)
                       .arg(HeaderKeyTextSize - 1));
    file.keyText = QString::fromLatin1(text, qsizetype(textLen));
    file.keyLength = keyLength;
    file.keyDecimals = keyDecimals;
    file.unique = d[HeaderUniqueOffset] != 0;

    const qint64 pageCount = size / PageSize;
    std::vector<char> visited(size_t(pageCount), 0);
    auto checkPage = [&](quint32 offset, QString* why) -> bool {
        if (offset % PageSize != 0) {
            *why = QStringLiteral("Index file is damaged: page offset %1 is not at the start of a page (a multiple of %2)")
                       .arg(offset)
                       .arg(PageSize);
            return false;
        }
        if (offset < quint32(PageSize)) {
            *why = QStringLiteral("Index file is damaged: page offset %1 points into the file's header").arg(offset);
            return false;
        }
        if (qint64(offset) + PageSize > size) {
            *why = QStringLiteral("Index file is damaged: page offset %1 lies past the end of the file (%2 bytes)")
                       .arg(offset)
                       .arg(size);
            return false;
        }
        char& seen = visited[offset / PageSize];
        if (seen) {
            *why = QStringLiteral("Index file is damaged: page at offset %1 is reached twice (a loop in the tree)").arg(offset);
            return false;
        }
        seen = 1;
        return true;
    };

    struct Frame {
        quint32 offset;
        int count;
        bool leaf;
        int next;  // item to visit next
    };
    std::vector<Frame> stack;
    int leafDepth = 0;
    QString why;

    // Opens a page: checks its count, item offsets and that its items are all
    // leaf items or all branch items.
    auto enter = [&](quint32 offset) -> bool {
        if (int(stack.size()) >= MaxDepth) {
            why = QStringLiteral("Index file is damaged: the tree is deeper than %1 levels").arg(MaxDepth);
            return false;
        }
        if (!checkPage(offset, &why))
            return false;
        const char* page = d + offset;
        const int count = getU16(page);
        if (count > maxItems) {
            why = QStringLiteral("Index file is damaged: page at offset %1 claims %2 keys, more than %3").arg(offset).arg(count).arg(maxItems);
            return false;
        }
        const int tableEnd = 2 + 2 * (count + 1);
        auto itemOk = [&](int i) {
            const int itemOffset = getU16(page + 2 + 2 * i);
            if (itemOffset < tableEnd || itemOffset + itemSize > PageSize) {
                why = QStringLiteral("Index file is damaged: item %1 of page at offset %2 lies outside the page").arg(i).arg(offset);
                return false;
            }
            return true;
        };
        auto left = [&](int i) { return getU32(page + getU16(page + 2 + 2 * i)); };
        // The first item tells a leaf from a branch page. A leaf's item after
        // its last key is unused and may hold anything; a branch needs all
        // N + 1 child links.
        if (!itemOk(0))
            return false;
        const bool leaf = left(0) == 0;
        const int used = leaf ? count : count + 1;
        for (int i = 1; i < used; ++i) {
            if (!itemOk(i))
                return false;
            if ((left(i) == 0) != leaf) {
                why = QStringLiteral("Index file is damaged: page at offset %1 mixes leaf and branch items").arg(offset);
                return false;
            }
        }
        const int depth = int(stack.size()) + 1;
        if (leaf) {
            if (leafDepth == 0)
                leafDepth = depth;
            else if (leafDepth != depth) {
                why = QStringLiteral("Index file is damaged: leaves at different depths");
                return false;
            }
        }
        stack.push_back({offset, count, leaf, 0});
        return true;
    };
    auto item = [&](const Frame& f, int i) {
        return d + f.offset + getU16(d + f.offset + 2 + 2 * i);
    };
    auto emitEntry = [&](const char* it) -> bool {
        const quint32 recno = getU32(it + 4);
        if (recno == 0) {
            why = QStringLiteral("Index file is damaged: a key without a record number");
            return false;
        }
        if (file.entries.size() >= MaxEntries) {
            why = QStringLiteral("Index file holds too many keys");
            return false;
        }
        file.entries.append(Entry{QByteArray(it + 8, keyLength), recno});
        return true;
    };

    if (!enter(getU32(d + 4)))
        return bad(why);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.leaf && f.next <= f.count) {
            const quint32 child = getU32(item(f, f.next));
            ++f.next;
            if (!enter(child))
                return bad(why);
            continue;
        }
        if (f.leaf) {
            for (int i = 0; i < f.count; ++i) {
                if (!emitEntry(item(f, i)))
                    return bad(why);
            }
        }
        stack.pop_back();
        if (!stack.empty()) {
            // Back in the parent: its key that follows the child just read
            // (the last child has none).
            const Frame& parent = stack.back();
            const int done = parent.next - 1;
            if (done < parent.count && !emitEntry(item(parent, done)))
                return bad(why);
        }
    }
    file.depth = leafDepth;
    return file;
}

std::optional<File> read(const QString& path, QString* error)
{
    // Only a plain file is opened (a pipe would block the opening): a name
    // that cannot be looked at is not read.
    struct stat st {};
    const DiskAnswer there = LookAt(path, &st, true);
    if (there.unknown()) {
        fail(error, QStringLiteral("Cannot read index file %1: %2").arg(QDir::toNativeSeparators(path), there.why));
        return std::nullopt;
    }
    if (there.isYes() && !S_ISREG(st.st_mode)) {
        fail(error, QStringLiteral("Cannot read index file %1: it is not a plain file").arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    disk::Stream f(path);
    if (!f.open(QIODevice::ReadOnly).isYes()) {
        fail(error, QStringLiteral("Cannot open index file %1: %2").arg(QDir::toNativeSeparators(path), f.cause()));
        return std::nullopt;
    }
    // The size is known before anything is read: an oversize file is refused
    // without asking for its bytes, and the buffer is exactly the file.
    const qint64 size = f.size();
    if (size > MaxFileSize) {
        fail(error, QStringLiteral("Index file %1 is too large: %2 bytes").arg(QDir::toNativeSeparators(path)).arg(size));
        return std::nullopt;
    }
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const disk::Moved n = f.readInto(data.data() + done, size - done);
        if (!n.isYes() || n.bytes == 0)
            break;
        done += n.bytes;
    }
    if (f.failed() || done != size) {
        const QString why = f.failed() ? f.cause() : QStringLiteral("the file became shorter while it was read");
        fail(error, QStringLiteral("Cannot read index file %1: %2").arg(QDir::toNativeSeparators(path), why));
        return std::nullopt;
    }
    QString why;
    std::optional<File> file = parse(data, &why);
    if (!file)
        fail(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
    return file;
}

} // namespace cvd::ntx
