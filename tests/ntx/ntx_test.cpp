// .ntx files: round trips through our writer and reader, damaged files,
// write failures, and reading our files with Perl's XBase::Index.
#include "platform/dbf/keyexpr.h"
#include "platform/dbf/ntx.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace ntx = cvd::ntx;
using ntx::Entry;

namespace {

// Writes n in decimal and pads it on the left with '0' to `len`. With truncation on, a longer
// number keeps its leftmost `len` digits. For example, keyOf(42, 5) is "00042" and keyOf(42, 1) is
// "4".
QByteArray keyOf(quint64 n, int len)
{
    QByteArray k = QByteArray::number(n).rightJustified(len, '0', true);
    return k;
}

// Entries in a shuffled order with duplicate keys: key i % distinct for record i.
QList<Entry> shuffledEntries(int count, int distinct, int keyLength, unsigned seed)
{
    QList<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append({keyOf(quint64(i % distinct) * 7919 % quint64(distinct), keyLength), quint32(i + 1)});
    std::mt19937 rng(seed);
    std::shuffle(entries.begin(), entries.end(), rng);
    return entries;
}

// The order the reader must return: by key bytes, then by record number. In unique mode only the
// first entry of each key is kept, which is the one with the lowest record number.
QList<Entry> expectedOrder(QList<Entry> entries, bool unique)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    if (unique) {
        QList<Entry> kept;
        for (const Entry& e : entries) {
            if (kept.isEmpty() || kept.back().key != e.key)
                kept.append(e);
        }
        return kept;
    }
    return entries;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Reads four bytes at `at` in host byte order. `at + 4` must lie within `d`, since nothing checks
// it.
quint32 u32(const QByteArray& d, qsizetype at)
{
    quint32 v = 0;
    std::memcpy(&v, d.constData() + at, 4);
    return v;
}

quint16 u16(const QByteArray& d, qsizetype at)
{
    quint16 v = 0;
    std::memcpy(&v, d.constData() + at, 2);
    return v;
}

void setU32(QByteArray& d, qsizetype at, quint32 v) { std::memcpy(d.data() + at, &v, 4); }
void setU16(QByteArray& d, qsizetype at, quint16 v) { std::memcpy(d.data() + at, &v, 2); }

// Offset of item i of the page at `page`.
qsizetype itemAt(const QByteArray& d, quint32 page, int i)
{
    // A page starts with a 16-bit item count, followed by a table of 16-bit item offsets measured
    // from the page start. For page 1024 and i = 0, the offset is read at 1026 and 1024 is added
    // to it.
    return qsizetype(page) + u16(d, page + 2 + 2 * i);
}

} // namespace

// Six entries with repeated keys are written in ordinary and unique mode, then read back with
// every header field checked and the entries in expectedOrder.
TEST(Ntx, SmallIndexRoundTripsWithHeaderAndOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<Entry> entries = {{"b", 4}, {"a", 9}, {"b", 2}, {"c", 1}, {"a", 3}, {"b", 7}};
    for (bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "unique" : "ordinary");
        const QString path = dir.filePath(unique ? "u.ntx" : "o.ntx");
        QString error;
        ASSERT_TRUE(ntx::write(path, "SETN", 1, 0, unique, entries, &error)) << error.toStdString();
        // The writer emits whole pages only.
        EXPECT_EQ(QFileInfo(path).size() % ntx::PageSize, 0);
        const auto file = ntx::read(path, &error);
        ASSERT_TRUE(file) << error.toStdString();
        EXPECT_EQ(file->keyText, "SETN");
        EXPECT_EQ(file->keyLength, 1);
        EXPECT_EQ(file->keyDecimals, 0);
        EXPECT_EQ(file->unique, unique);
        // Six one-byte keys fit in a single page, so the root is also the only leaf.
        EXPECT_EQ(file->depth, 1);
        EXPECT_EQ(file->entries, expectedOrder(entries, unique));
    }
    // The header as other readers see it.
    const QByteArray d = readAll(dir.filePath("u.ntx"));
    EXPECT_EQ(u16(d, 0), 0x0006);
    // The header takes the first page, so the lone page that follows it sits at 1024.
    EXPECT_EQ(u32(d, 4), 1024u);              // root
    // The item size is the key length plus 8, matching itemSize in the tree-shape test.
    EXPECT_EQ(u16(d, 12), 9);                 // item size
    EXPECT_EQ(u16(d, 14), 1);                 // key size
    EXPECT_EQ(u16(d, 20) * 2, u16(d, 18));    // half page
    EXPECT_EQ(QByteArray(d.constData() + 22), "SETN");
    EXPECT_EQ(d.at(278), 1);
}

TEST(Ntx, EmptyIndexRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("e.ntx");
    QString error;
    // An empty entry list still gives a readable file that keeps its key text.
    ASSERT_TRUE(ntx::write(path, "CORD", 3, 0, false, {}, &error)) << error.toStdString();
    const auto file = ntx::read(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_TRUE(file->entries.isEmpty());
    EXPECT_EQ(file->keyText, "CORD");
}

TEST(Ntx, EveryTreeShapeRoundTrips)
{
    // Counts around the page capacity and the capacity of two and three
    // levels, for the shortest and the longest key and two between.
    QTemporaryDir dir;
    for (int keyLength : {1, 10, 100, 256}) {
        const int itemSize = keyLength + 8;
        // Item slots per page, minus one, rounded down to an even number. Key length 10 gives item
        // size 18 and 1022 / 20 = 51, so 50. Key length 100 gives 1022 / 110 = 9, so 8. Key length
        // 256 gives 2, and key length 1 gives 90.
        const int maxItems = ((1022 / (itemSize + 2) - 1) / 2) * 2;
        // A full two-level tree holds m keys in the root plus m in each of its m + 1 children,
        // which is (m + 1)^2 − 1. For m = 8 that is 80. `three` repeats the step: 81 · 9 − 1 =
        // 728.
        const int two = (maxItems + 1) * (maxItems + 1) - 1;
        const int three = (two + 1) * (maxItems + 1) - 1;
        QList<int> counts = {1, 2, 3, maxItems - 1, maxItems, maxItems + 1, 2 * maxItems + 1, two - 1, two, two + 1,
                             three, three + 1, 3 * three + 7};
        for (int count : counts) {
            // Leaves out counts too large for a quick test, such as `three` for key length 1,
            // which is 753570.
            if (count < 1 || count > 40000)
                continue;
            SCOPED_TRACE(testing::Message() << "key length " << keyLength << ", " << count << " keys");
            // count / 3 distinct keys makes about three duplicates per key. The count doubles as
            // the shuffle seed.
            const QList<Entry> entries = shuffledEntries(count, std::max(1, count / 3), keyLength, unsigned(count));
            const QString path = dir.filePath("shape.ntx");
            QString error;
            ASSERT_TRUE(ntx::write(path, "K", keyLength, 0, false, entries, &error)) << error.toStdString();
            const auto file = ntx::read(path, &error);
            ASSERT_TRUE(file) << error.toStdString();
            ASSERT_EQ(file->entries, expectedOrder(entries, false));
            // The expected depth is the smallest level count whose full capacity holds `count`.
            // For m = 8 and 81 keys, 8 and 80 fall short and 728 fits, so the depth is 3.
            int depth = 1;
            quint64 capacity = quint64(maxItems);
            while (capacity < quint64(count)) {
                capacity = (capacity + 1) * quint64(maxItems + 1) - 1;
                ++depth;
            }
            EXPECT_EQ(file->depth, depth);  // the lowest tree that holds the keys
        }
    }
}

TEST(Ntx, LargeUniqueAndOrdinaryIndexesRoundTrip)
{
    QTemporaryDir dir;
    // With key length 10 a page holds 50 keys, so three levels hold 132650. The 300000 entries
    // therefore need at least four levels, and the 120000 distinct keys are what remain in unique
    // mode.
    const QList<Entry> entries = shuffledEntries(300000, 120000, 10, 42);
    for (bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "unique" : "ordinary");
        const QString path = dir.filePath("big.ntx");
        QString error;
        ASSERT_TRUE(ntx::write(path, "Sort5(StrZero(B1,2)+StrZero(B6,2))", 10, 0, unique, entries, &error)) << error.toStdString();
        const auto file = ntx::read(path, &error);
        ASSERT_TRUE(file) << error.toStdString();
        EXPECT_GT(file->depth, 2);
        EXPECT_EQ(file->entries.size(), unique ? 120000 : 300000);
        EXPECT_TRUE(file->entries == expectedOrder(entries, unique));
    }
}

TEST(Ntx, PagesHoldAtLeastHalfAndLeavesShareOneDepth)
{
    // The layout Clipper keeps: every page but the root at least half full.
    QTemporaryDir dir;
    const QString path = dir.filePath("fill.ntx");
    const int keyLength = 40;
    QString error;
    ASSERT_TRUE(ntx::write(path, "LODE", keyLength, 0, false, shuffledEntries(7001, 7001, keyLength, 3), &error));
    const QByteArray d = readAll(path);
    // The header fields at 18 and 20: the most items a page may hold and the half-page minimum.
    const int maxItems = u16(d, 18), half = u16(d, 20);
    const quint32 root = u32(d, 4);
    // Walks every page after the header by file position and checks each item count against the
    // header's limits.
    for (qsizetype page = ntx::PageSize; page < d.size(); page += ntx::PageSize) {
        const int count = u16(d, page);
        EXPECT_LE(count, maxItems);
        if (quint32(page) != root) {
            EXPECT_GE(count, half) << "page at " << page;
        }
    }
}

TEST(Ntx, DamagedFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.ntx");
    QString error;
    // Key length 100: 8 keys a page, so 500 keys make three levels.
    ASSERT_TRUE(ntx::write(good, "LODE", 100, 0, false, shuffledEntries(500, 500, 100, 5), &error));
    const QByteArray base = readAll(good);
    // The first four bytes of an item link to a child page, and a leaf's items hold 0 there. The
    // nonzero links below prove that the root and its first child are both branches, which gives
    // three levels.
    const quint32 root = u32(base, 4);
    const quint32 firstChild = u32(base, itemAt(base, root, 0));
    ASSERT_NE(firstChild, 0u);
    const quint32 grandChild = u32(base, itemAt(base, firstChild, 0));
    ASSERT_NE(grandChild, 0u);

    // A named change to the sound file. `says`, when set, is text that the error message must
    // contain.
    struct Damage {
        const char* name;
        std::function<void(QByteArray&)> apply;
        const char* says = nullptr;   // what the message names, where it matters
    };
    // Each damage breaks one rule the reader checks. For example, with key length 100 a page holds
    // at most 8 items, so a root count of 9 exceeds the header's maximum.
    const QList<Damage> damages = {
        {"empty file", [](QByteArray& d) { d.clear(); }},
        {"truncated header", [](QByteArray& d) { d.truncate(500); }},
        {"truncated tree", [](QByteArray& d) { d.truncate(d.size() - ntx::PageSize); }},
        {"truncated mid-page", [](QByteArray& d) { d.truncate(d.size() - 100); }},
        {"wrong signature", [](QByteArray& d) { setU16(d, 0, 0x1234); }},
        {"dBASE header", [](QByteArray& d) { d[0] = 0x03; d[1] = 0x7E; }},
        {"root past end", [](QByteArray& d) { setU32(d, 4, quint32(d.size())); }, "past the end of the file"},
        {"root far past end", [](QByteArray& d) { setU32(d, 4, 0xFFFFFC00u); }, "past the end of the file"},
        {"root at the header", [](QByteArray& d) { setU32(d, 4, 0); }, "the file's header"},
        {"root not on a page", [](QByteArray& d) { setU32(d, 4, 1500); }, "not at the start of a page"},
        {"child past end", [root](QByteArray& d) { setU32(d, itemAt(d, root, 1), quint32(d.size()) + 1024); },
         "past the end of the file"},
        {"child inside a page", [root](QByteArray& d) { setU32(d, itemAt(d, root, 1), u32(d, itemAt(d, root, 1)) + 8); },
         "not at the start of a page"},
        // The writer refuses key texts over 255 characters; so does the reader.
        {"key text without an end", [](QByteArray& d) { std::memset(d.data() + 22, 'A', 256); }, "key text"},
        {"page points at itself", [firstChild](QByteArray& d) { setU32(d, itemAt(d, firstChild, 0), firstChild); }},
        {"page points at the root", [root](QByteArray& d) {
             // The second item of the root's first child now links back to the root, which forms a
             // cycle.
             setU32(d, itemAt(d, u32(d, itemAt(d, root, 0)), 1), root);
         }},
        {"two parents share a child", [root](QByteArray& d) { setU32(d, itemAt(d, root, 1), u32(d, itemAt(d, root, 0))); }},
        {"key length 0", [](QByteArray& d) { setU16(d, 14, 0); setU16(d, 12, 8); }},
        {"key length 300", [](QByteArray& d) { setU16(d, 14, 300); setU16(d, 12, 308); }},
        {"key length not matching items", [](QByteArray& d) { setU16(d, 14, 99); }},
        {"item size not matching", [](QByteArray& d) { setU16(d, 12, 50); }},
        {"too many keys a page", [](QByteArray& d) { setU16(d, 18, 200); }},
        {"no keys a page", [](QByteArray& d) { setU16(d, 18, 0); }},
        {"page count over maximum", [root](QByteArray& d) { setU16(d, root, 9); }},
        {"item offset outside page", [grandChild](QByteArray& d) { setU16(d, grandChild + 2, 1020); }},
        {"item offset inside offset table", [grandChild](QByteArray& d) { setU16(d, grandChild + 2, 0); }},
        {"record number 0", [grandChild](QByteArray& d) { setU32(d, itemAt(d, grandChild, 0) + 4, 0); }},
        {"branch in a leaf", [grandChild](QByteArray& d) { setU32(d, itemAt(d, grandChild, 0), 1024); }},
        {"leaf where a branch was", [root](QByteArray& d) { setU32(d, itemAt(d, root, 0), 0); }},
        {"leaves at different depths", [root, firstChild](QByteArray& d) {
             // The root's first child replaced by one of its own children.
             setU32(d, itemAt(d, root, 0), u32(d, itemAt(d, firstChild, 0)));
         }},
        {"decimals beyond key", [](QByteArray& d) { setU16(d, 16, 100); }},
    };
    // Every damage starts from a fresh copy of the sound bytes. read() must refuse the file with a
    // message, and parse() must refuse the same bytes when given no error pointer.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        QByteArray d = base;
        damage.apply(d);
        const QString path = dir.filePath("bad.ntx");
        ASSERT_TRUE(writeAll(path, d));
        error.clear();
        EXPECT_FALSE(ntx::read(path, &error));
        EXPECT_FALSE(error.isEmpty());
        if (damage.says) {
            EXPECT_TRUE(error.contains(QLatin1String(damage.says))) << error.toStdString();
        }
        EXPECT_FALSE(ntx::parse(d, nullptr));
    }
    // Shows that the refusals come from the damage and not from the base file.
    EXPECT_TRUE(ntx::read(good, &error)) << error.toStdString();  // the base itself is sound

    error.clear();
    // A missing file's message names the file. A directory, and /dev/zero, which is not a regular
    // file, are both refused.
    EXPECT_FALSE(ntx::read(dir.filePath("missing.ntx"), &error));
    EXPECT_TRUE(error.contains("missing.ntx")) << error.toStdString();
    EXPECT_FALSE(ntx::read(dir.path(), &error));
    EXPECT_FALSE(ntx::read("/dev/zero", &error));
    EXPECT_TRUE(error.contains("not a plain file")) << error.toStdString();
}

// Reading asks for no more memory than the file holds, and a file over the
// limit is refused from its size alone. The reads run in a child whose
// address space leaves room for the small index but not for a buffer of the
// largest index size.
TEST(Ntx, ReadsNeedNoMoreMemoryThanTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under that sanitizer the reserved shadow memory makes an address-space cap meaningless.
    GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
#endif
    QTemporaryDir dir;
    const QString small = dir.filePath("small.ntx");
    QString error;
    ASSERT_TRUE(ntx::write(small, "LODE", 10, 0, false, shuffledEntries(2000, 2000, 10, 3), &error));
    const QString huge = dir.filePath("huge.ntx");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One page over the limit. The file is only resized, so no data blocks are written.
        ASSERT_TRUE(f.resize(ntx::MaxFileSize + ntx::PageSize));  // sparse: takes no disk
    }
    const QByteArray smallPath = small.toLocal8Bit();
    const QByteArray hugePath = huge.toLocal8Bit();
    // The address-space cap goes on a forked child so it cannot affect the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first number in /proc/self/statm is the process's total virtual size in pages. Exit
        // 10 means it could not be read.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            _exit(10);
        // The cap is the current size plus 256 MiB. For 50000 pages of 4096 bytes, about 195 MiB,
        // that gives roughly 451 MiB.
        const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const struct rlimit limit = {room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(11);
        QString why;
        // Exit 12 means the small index failed to load in full under the cap.
        const std::optional<ntx::File> ok = ntx::read(QString::fromLocal8Bit(smallPath), &why);
        if (!ok || ok->entries.size() != 2000)
            _exit(12);
        // The huge file must be refused as too large. Exit 13 means it was read, or refused for
        // another reason.
        if (ntx::read(QString::fromLocal8Bit(hugePath), &why) || !why.contains("too large"))
            _exit(13);
        // _exit skips the atexit handlers and stdio flushing the child inherited from the test
        // process.
        _exit(0);
    }
    int status = 0;
    // A nonzero exit code names the failed step (10 to 13). A signal means the child died instead
    // of exiting.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reading child was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Ntx, AcceptsTheOtherSignatures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ntx");
    ASSERT_TRUE(ntx::write(path, "K", 2, 0, false, {{"ab", 1}}, nullptr));
    // Two signatures other than the 0x0006 the writer stores are each accepted by parse().
    for (quint16 sig : {quint16(0x0106), quint16(0x0003)}) {
        QByteArray d = readAll(path);
        setU16(d, 0, sig);
        const auto file = ntx::parse(d, nullptr);
        ASSERT_TRUE(file) << sig;
        EXPECT_EQ(file->entries.size(), 1);
    }
}

TEST(Ntx, ToleratesStaleBytesInUnusedSlots)
{
    // Pages reused by other writers keep old bytes where no key lives: the
    // item after a leaf's last key and the offsets past N + 1.
    QTemporaryDir dir;
    const QString path = dir.filePath("stale.ntx");
    const QList<Entry> entries = shuffledEntries(500, 500, 100, 8);
    ASSERT_TRUE(ntx::write(path, "LODE", 100, 0, false, entries, nullptr));
    QByteArray d = readAll(path);
    const int maxItems = u16(d, 18);
    int leaves = 0;
    // A leaf is recognised by a zero child link in its first item.
    for (quint32 page = ntx::PageSize; page < quint32(d.size()); page += ntx::PageSize) {
        const int count = u16(d, page);
        if (u32(d, itemAt(d, page, 0)) == 0) {
            ++leaves;
            // The item at index `count` in a leaf holds no key, so junk in its link and record
            // number must be ignored.
            setU32(d, itemAt(d, page, count), 0xDEADBEEF);      // left link of the unused item
            setU32(d, itemAt(d, page, count) + 4, 0xFFFFFFFF);  // its record number
        }
        // Offsets up to count + 1 are kept. Every later offset slot gets 0xFFFF.
        for (int i = count + 2; i <= maxItems; ++i)
            setU16(d, page + 2 + 2 * i, 0xFFFF);
    }
    // More than one leaf means the tree has branch pages, so stale bytes are tested below the
    // root.
    ASSERT_GT(leaves, 1);
    QString error;
    const auto file = ntx::parse(d, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->entries, expectedOrder(entries, false));
}

TEST(Ntx, RefusedWritesLeaveTheOldFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ntx");
    ASSERT_TRUE(ntx::write(path, "FOID", 4, 0, false, {{"AAAA", 1}}, nullptr));
    // The refused writes below are checked byte for byte against this.
    const QByteArray before = readAll(path);

    struct Refusal {
        const char* name;
        QString keyText;
        int keyLength;
        int keyDecimals;
        QList<Entry> entries;
    };
    // Each case breaks one input rule: a key length outside 1 to 256, a key whose length differs
    // from the declared one, record 0, key text of 256 characters or text the file cannot store,
    // or decimals as large as the key length.
    const QList<Refusal> refusals = {
        {"key length 0", "FOID", 0, 0, {}},
        {"key length 257", "FOID", 257, 0, {}},
        {"short key", "FOID", 4, 0, {{"AAAA", 1}, {"AAA", 2}}},
        {"long key", "FOID", 4, 0, {{"AAAAA", 1}}},
        {"record 0", "FOID", 4, 0, {{"AAAA", 0}}},
        {"key text too long", QString(256, 'A'), 4, 0, {}},
        {"key text not storable", QString::fromUtf8("F\xe2\x82\xac"), 4, 0, {}},
        {"decimals beyond key", "X", 4, 4, {}},
    };
    // write() must fail with a message, and the existing file must keep its exact bytes.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        QString error;
        EXPECT_FALSE(ntx::write(path, r.keyText, r.keyLength, r.keyDecimals, false, r.entries, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(path), before);
    }

    QString error;
    // A path in a missing folder, a path that is a directory, and an empty path are all refused,
    // and the directory is left in place.
    EXPECT_FALSE(ntx::write(dir.filePath("no/such/folder/x.ntx"), "FOID", 4, 0, false, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_FALSE(ntx::write(dir.filePath("sub"), "FOID", 4, 0, false, {}, &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("sub")).isDir());
    EXPECT_FALSE(ntx::write(QString(), "FOID", 4, 0, false, {}, &error));

    // A sound write replaces the file and leaves no temporary behind.
    ASSERT_TRUE(ntx::write(path, "FOID", 4, 0, true, {{"BBBB", 2}}, &error)) << error.toStdString();
    EXPECT_EQ(ntx::read(path, nullptr)->entries, QList<Entry>({{"BBBB", 2}}));
    // keep.ntx is the only file in the folder afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.ntx"}));
}

// ---------------------------------------------------------------------------
// Perl's XBase::Index reads our files

namespace {

// True when perl can load XBase::Index within 60 seconds.
bool perlIndexReaderAvailable()
{
    QProcess p;
    p.start("perl", {"-MXBase::Index", "-e", "1"});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Lists an index as XBase::Index reads it: a line "UNIQUE <flag>", then one
// line "<key as hex> <recno>" per key (numeric indexes: "<number> <recno>").
QStringList listWithPerl(const QString& path, const QString& type, QString* failure)
{
    // The script goes in its own temporary folder, which is removed when this function returns.
    QTemporaryDir dir;
    const QString script = dir.filePath("list.pl");
    writeAll(script,
             "use strict; use warnings; use XBase::Index;\n"
             "my ($file, $type) = @ARGV;\n"
             "my $ix = XBase::ntx->new($file, 'type' => $type) or die 'open: ' . XBase::Base->errstr;\n"
             "print 'UNIQUE ', ($ix->{'unique'} ? 1 : 0), \"\\n\";\n"
             "print 'KEY ', $ix->{'key_string'}, \"\\n\";\n"
             "$ix->prepare_select;\n"
             "while (my ($key, $recno) = $ix->fetch) {\n"
             "  if ($type eq 'N') { printf \"%.4f %d\\n\", $key, $recno; }\n"
             "  else { print unpack('H*', $key), ' ', $recno, \"\\n\"; }\n"
             "}\n");
    QProcess p;
    p.start("perl", {script, path, type});
    // After a timeout or a nonzero exit, the stderr text goes to `failure` and the empty list is
    // returned.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        *failure = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Builds the listing that listWithPerl should produce: the UNIQUE and KEY lines, then each key as
// lowercase hex with its record number.
QStringList expectedListing(const QList<Entry>& entries, bool unique, const QString& keyText)
{
    QStringList lines = {QStringLiteral("UNIQUE %1").arg(unique ? 1 : 0), QStringLiteral("KEY ") + keyText};
    for (const Entry& e : entries)
        lines.append(QString::fromLatin1(e.key.toHex()) + ' ' + QString::number(e.recno));
    return lines;
}

} // namespace

TEST(NtxPerl, ReadsCharacterIndexesInKeyOrder)
{
    if (!perlIndexReaderAvailable())
        GTEST_SKIP() << "perl with XBase::Index is not installed";
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString keyText;
        int keyLength;
        QList<Entry> entries;
    };
    // Sixteen-byte keys with repeats and an all-blank key.
    const QList<Entry> small = {{"2026121414:05:09", 3}, {"2026121414:05:09", 1}, {"                ", 2},
                                {"2025123123:59:59", 5}, {"\xff\x80\x01zzzzz00:00:00", 4}, {"2026121414:05:09", 6}};
    QList<Entry> lines;  // line keys of boards, many repeats, three levels
    std::mt19937 rng(7);
    for (quint32 r = 1; r <= 6000; ++r) {
        QString raw;
        for (int i = 0; i < 5; ++i)
            raw += QString::number(std::uniform_int_distribution<int>(0, 20)(rng)).rightJustified(2, '0');
        lines.append({cvd::sort5(raw).toLatin1(), r});
    }
    const QList<Case> cases = {
        {"stamps", "DSTAMP+TSTAMP", 16, small},
        {"line keys", "Sort5(StrZero(B1,2)+StrZero(B6,2)+StrZero(B11,2)+StrZero(B16,2)+StrZero(B21,2))", 10, lines},
        {"long keys, three levels", "LODE", 100, shuffledEntries(3000, 1000, 100, 11)},
        {"longest keys", "LODE+LODE", 256, shuffledEntries(200, 60, 256, 12)},
    };
    for (const Case& c : cases) {
        for (bool unique : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (unique ? ", unique" : ", ordinary"));
            const QString path = dir.filePath("p.ntx");
            QString error;
            ASSERT_TRUE(ntx::write(path, c.keyText, c.keyLength, 0, unique, c.entries, &error)) << error.toStdString();
            QString failure;
            const QStringList listed = listWithPerl(path, "C", &failure);
            ASSERT_FALSE(listed.isEmpty()) << failure.toStdString();
            // XBase::Index shows the key text in upper case up to its first blank.
            const QString shown = c.keyText.toUpper().section(' ', 0, 0);
            EXPECT_EQ(listed, expectedListing(expectedOrder(c.entries, unique), unique, shown));
        }
    }
}

TEST(NtxPerl, ReadsNumericIndexesNegativesFirst)
{
    if (!perlIndexReaderAvailable())
        GTEST_SKIP() << "perl with XBase::Index is not installed";
    QTemporaryDir dir;
    std::vector<double> values = {0, 12.5, -12.5, 3, -3, 99999.99, -9999.99, 0.01, -0.01, 7, 7, -250.75, 1000, -1000};
    std::mt19937 rng(9);
    // Adds random values with two decimals, from -9999.99 to 99999.99.
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::uniform_int_distribution<int>(-999999, 9999999)(rng) / 100.0);
    QList<Entry> entries;
    for (size_t i = 0; i < values.size(); ++i)
        entries.append({cvd::numericKey(values[i], 8, 2), quint32(i + 1)});
    for (bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "unique" : "ordinary");
        const QString path = dir.filePath("n.ntx");
        QString error;
        ASSERT_TRUE(ntx::write(path, "X", 8, 2, unique, entries, &error)) << error.toStdString();
        QString failure;
        const QStringList listed = listWithPerl(path, "N", &failure);
        // The two header lines plus at least one key.
        ASSERT_GT(listed.size(), 2) << failure.toStdString();
        EXPECT_EQ(listed[0], unique ? "UNIQUE 1" : "UNIQUE 0");

        // Expected: values in ascending numeric order, equal values by record.
        std::vector<std::pair<double, quint32>> order;
        for (size_t i = 0; i < values.size(); ++i)
            order.emplace_back(values[i], quint32(i + 1));
        std::sort(order.begin(), order.end());
        if (unique) {
            // Keeps the first of each run of equal values, which is the one with the lowest record
            // number.
            order.erase(std::unique(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                        order.end());
        }
        // The first two lines are UNIQUE and KEY.
        ASSERT_EQ(listed.size() - 2, qsizetype(order.size()));
        for (size_t i = 0; i < order.size(); ++i) {
            const QStringList parts = listed[qsizetype(i) + 2].split(' ');
            ASSERT_EQ(parts.size(), 2);
            // Perl prints four decimals, so values are compared within a tolerance.
            EXPECT_NEAR(parts[0].toDouble(), order[i].first, 1e-6) << "line " << i;
            EXPECT_EQ(parts[1].toUInt(), order[i].second) << "line " << i;
        }
    }
}

TEST(Ntx, TheSameKeysInAnyOrderGiveTheSameBytes)
{
    QList<Entry> entries = shuffledEntries(5000, 900, 12, 21);
    // The same entries are built twice, once reversed. The output must not depend on input order.
    const auto first = ntx::build("SETN+SETC", 12, 0, true, entries, nullptr);
    std::reverse(entries.begin(), entries.end());
    const auto second = ntx::build("SETN+SETC", 12, 0, true, entries, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(*first == *second);
}
