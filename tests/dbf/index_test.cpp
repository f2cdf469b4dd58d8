// Indexes through the engine: creating ordinary and unique .ntx files,
// navigation and copies in index order, upkeep of the order after changes,
// and index files that do not match their table.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/keyexpr.h"
#include "platform/dbf/ntx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <numeric>
#include <random>

using namespace dbftest;

namespace {

// Walks the current order from GOTOP until ISEOF and collects each RECNO. With an index set this
// gives index order. The tests expect deleted records to be left out.
QList<int> order(DBSERVER& t)
{
    QList<int> out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << t.RECNO();
    return out;
}

// Walks the same order backwards, from GOBOTTOM with SKIP(-1) until ISBOF. Tests compare it with
// order() to check that backward navigation agrees with forward navigation.
QList<int> reverseOrder(DBSERVER& t)
{
    QList<int> out;
    for (t.GOBOTTOM(); !t.ISBOF(); t.SKIP(-1))
        out << t.RECNO();
    return out;
}

// A table of words and numbers: K C5, V N4.
QString makeWords(DbfTest* f, const QString& file, const QStringList& words, const QList<int>& numbers)
{
    (void)f;
    QString err;
    // Besides K and V the table gets a memo M, filled per record with "text of" plus its word;
    // CopyInIndexOrder reads those memos back. numbers must be at least as long as words, because
    // each index is read with at().
    EXPECT_TRUE(DBSERVER::CREATE(file, {{S("K"), QLatin1Char('C'), 5, 0}, {S("V"), QLatin1Char('N'), 4, 0}, {S("M"), QLatin1Char('M'), 10, 0}}, &err));
    // Opened exclusive (second argument false) so the appends and FIELDPUTs below go straight in.
    DBSERVER t(file, false);
    for (int i = 0; i < words.size(); ++i) {
        t.APPEND();
        t.FIELDPUT(S("K"), words.at(i));
        t.FIELDPUT(S("V"), numbers.at(i));
        t.FIELDPUT(S("M"), S("text of %1").arg(words.at(i)));
    }
    return file;
}

} // namespace

class DbfIndex : public DbfTest {};

// Keys pear, apple, fig, apple, kiwi at records 1 to 5 sort as apple(2), apple(4), fig(3),
// kiwi(5), pear(1), with the equal apples in record order. From fig(3), SKIP lands on kiwi(5), and
// SKIP(-2) passes fig to reach apple(4). The bare name "byk" becomes byk.ntx in the table's
// folder.
TEST_F(DbfIndex, CreateIndexOrdersAndWritesTheFile)
{
    const QString p = makeWords(this, path(S("w.dbf")), {S("pear"), S("apple"), S("fig"), S("apple"), S("kiwi")}, {5, -3, 10, 7, 0});
    DBSERVER t(p);
    ASSERT_TRUE(t.CREATEINDEX(S("byk"), S("K"))) << t.LASTERROR().toStdString();
    EXPECT_EQ(t.INDEXKEY(), S("K"));
    EXPECT_TRUE(QFileInfo::exists(path(S("byk.ntx"))));
    EXPECT_EQ(order(t), (QList<int>{2, 4, 3, 5, 1}));
    EXPECT_EQ(reverseOrder(t), (QList<int>{1, 5, 3, 4, 2}));
    t.GOTO(3);
    t.SKIP();
    EXPECT_EQ(t.RECNO(), 5);
    t.SKIP(-2);
    EXPECT_EQ(t.RECNO(), 4);

    // A full path with extension is accepted too, and the new index becomes the order in use. V
    // values 5, -3, 10, 7, 0 sort as -3(2), 0(5), 5(1), 7(4), 10(3).
    ASSERT_TRUE(t.CREATEINDEX(path(S("byv.ntx")), S("V")));
    EXPECT_EQ(order(t), (QList<int>{2, 5, 1, 4, 3}));
    ASSERT_TRUE(t.CLEARINDEX());
    EXPECT_EQ(order(t), (QList<int>{1, 2, 3, 4, 5}));
    // The name is given in upper case and still finds byk.ntx.
    ASSERT_TRUE(t.SETINDEX(S("BYK")));
    EXPECT_EQ(order(t), (QList<int>{2, 4, 3, 5, 1}));

    QString why;
    // Reads the file on its own, apart from the engine. The key length stored is the width of
    // field K (5), and the first entry holds apple for record 2.
    auto f = cvd::ntx::read(path(S("byk.ntx")), &why);
    ASSERT_TRUE(f.has_value()) << why.toStdString();
    EXPECT_EQ(f->keyText, S("K"));
    EXPECT_EQ(f->keyLength, 5);
    ASSERT_EQ(f->entries.size(), 5);
    EXPECT_EQ(f->entries.at(0).key, QByteArray("apple"));
    EXPECT_EQ(f->entries.at(0).recno, 2u);
}

TEST_F(DbfIndex, UniqueKeepsTheFirstRecordOfEachKey)
{
    // Keys b, a, b, a, c. Record 2, the first "a", is deleted before indexing, so the unique index
    // keeps a at record 4, b at record 1 and c at record 5, which gives the order 4, 1, 5 and
    // three entries in the file.
    const QString p = makeWords(this, path(S("u.dbf")), {S("b"), S("a"), S("b"), S("a"), S("c")}, {1, 2, 3, 4, 5});
    DBSERVER t(p);
    t.GOTO(2);
    t.DELETE();     // hidden records take no part in an index
    ASSERT_TRUE(t.CREATEINDEX(S("uk"), S("K"), true));
    EXPECT_EQ(order(t), (QList<int>{4, 1, 5}));
    auto f = cvd::ntx::read(path(S("uk.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(f->unique);
    EXPECT_EQ(f->entries.size(), 3);
}

// Keys of every width from one byte to twelve (up to eight bytes they are
// sorted by their bytes alone, longer ones by comparison), drawn from a few
// letters so that many are equal: the order is the keys' byte order with
// equal keys in record order, and a unique index keeps the first of each.
TEST_F(DbfIndex, EqualKeysStayInRecordOrderAtEveryKeyWidth)
{
    // A fixed seed makes the 400 keys the same on every run.
    std::mt19937 rng(5);
    for (int width = 1; width <= 12; ++width) {
        const QString p = path(S("k%1.dbf").arg(width));
        ASSERT_TRUE(DBSERVER::CREATE(p, {{S("K"), QLatin1Char('C'), width, 0}}));
        QList<QByteArray> keys;
        {
            DBSERVER t(p, false);
            for (int r = 0; r < 400; ++r) {
                // Each byte is 'a', 'b' or a space. With so few choices many keys repeat, and a
                // space sorts before 'a' in byte order.
                QByteArray k(width, ' ');
                for (int c = 0; c < width; ++c)
                    k[c] = "ab "[rng() % 3];
                // Only the last byte varies often: the sort must look at all of them.
                if (rng() % 2)
                    for (int c = 0; c + 1 < width; ++c)
                        k[c] = 'a';
                // keys[r - 1] holds the key of record r, because the keys are stored in append
                // order.
                keys << k;
                ASSERT_TRUE(t.APPEND());
                ASSERT_TRUE(t.FIELDPUT(S("K"), QString::fromLatin1(k)));
            }
        }
        // Expected order: record numbers 1 to 400, stable-sorted by key bytes, so equal keys keep
        // ascending record numbers.
        QList<int> want(keys.size());
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return keys[a - 1] < keys[b - 1]; });
        // For the unique index, the first record of each run of equal keys in want is kept; since
        // the sort is stable, that is the lowest record number with that key.
        QList<int> wantUnique;
        for (int r : want)
            if (wantUnique.isEmpty() || keys[wantUnique.last() - 1] != keys[r - 1])
                wantUnique << r;
        // Reopened after the writing block above has closed its handle.
        DBSERVER t(p, false);
        ASSERT_TRUE(t.CREATEINDEX(path(S("k%1.ntx").arg(width)), S("K"))) << t.LASTERROR().toStdString();
        EXPECT_EQ(order(t), want) << width;
        // Made after the ordinary index, so the order that follows is the unique one.
        ASSERT_TRUE(t.CREATEINDEX(path(S("u%1.ntx").arg(width)), S("K"), true));
        EXPECT_EQ(order(t), wantUnique) << width;
    }
}

TEST_F(DbfIndex, CopyInIndexOrder)
{
    // Keys d, b, a, c: the UPPER(K) order is a(3), b(2), c(4), d(1).
    const QString p = makeWords(this, path(S("c.dbf")), {S("d"), S("b"), S("a"), S("c")}, {1, 2, 3, 4});
    {
        DBSERVER t(p);
        ASSERT_TRUE(t.CREATEINDEX(S("ck"), S("UPPER(K)")));
        t.GOTO(2);
        t.DELETE();
        // The pointer is left on d, last in index order, yet the copy is expected to hold all of
        // a, c and d. Deleted record 2 (b) is not copied.
        t.GOTO(1);
        ASSERT_TRUE(t.COPYTO(S("sorted")));
    }
    DBSERVER c(S("sorted"));
    ASSERT_TRUE(c.USED());
    QStringList got;
    for (c.GOTOP(); !c.ISEOF(); c.SKIP())
        got << FieldValue(c.FIELDGET(S("K"))).toString().trimmed() + S(":") + FieldValue(c.FIELDGET(S("M"))).toString();
    EXPECT_EQ(got, (QStringList{S("a:text of a"), S("c:text of c"), S("d:text of d")}));
}

TEST_F(DbfIndex, OrderIsKeptCurrentAndTheFileRewritten)
{
    // Keys m, c, x index as c(2), m(1), x(3). Appending a at record 4 and changing record 3 to b
    // gives a(4), b(3), c(2), m(1) without any rebuild call.
    const QString p = makeWords(this, path(S("k.dbf")), {S("m"), S("c"), S("x")}, {1, 2, 3});
    {
        DBSERVER t(p);
        ASSERT_TRUE(t.CREATEINDEX(S("kk"), S("K")));
        EXPECT_EQ(order(t), (QList<int>{2, 1, 3}));
        t.APPEND();
        EXPECT_EQ(t.RECNO(), 4);
        t.FIELDPUT(S("K"), S("a"));
        t.GOTO(3);
        t.FIELDPUT(S("K"), S("b"));
        EXPECT_EQ(order(t), (QList<int>{4, 3, 2, 1}));
        // The walk of a duplicate pass: skip, compare, delete the follower.
        t.GOTO(1);
        // Record 1 now equals record 2 ("c"), and it is placed before 2 in record order. The pass
        // reaches c(1), skips to c(2), finds the same key and deletes 2, after which the next skip
        // hits EOF.
        t.FIELDPUT(S("K"), S("c"));
        t.GOTOP();
        QByteArray last;
        while (!t.ISEOF()) {
            const QByteArray key = FieldValue(t.FIELDGET(S("K"))).toString().toLatin1();
            t.SKIP();
            if (t.ISEOF())
                break;
            if (FieldValue(t.FIELDGET(S("K"))).toString().toLatin1() == key)
                t.DELETE();
        }
        EXPECT_EQ(order(t), (QList<int>{4, 3, 1}));
    }
    auto f = cvd::ntx::read(path(S("kk.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    QList<quint32> recnos;
    for (const auto& e : f->entries)
        recnos << e.recno;
    // The file is written when the table closes, and its four entries are expected to include
    // deleted record 2.
    EXPECT_EQ(recnos, (QList<quint32>{4, 3, 1, 2}));   // the deleted record keeps its entry
    DBSERVER t(p);
    ASSERT_TRUE(t.SETINDEX(S("kk")));
    // Opened again, the order read from the file hides the deleted record once more.
    EXPECT_EQ(order(t), (QList<int>{4, 3, 1}));
}

// An index its caller rebuilds at will is written without forcing it to
// disk, but otherwise as any other: the same bytes, replacing an older file
// whole (its permissions kept), no temporary file left, and later changes
// written back through the same path.
TEST_F(DbfIndex, RebuildableIndexIsWrittenAndReadBackLikeAnyOther)
{
    // Keys pear, apple, fig: the K order is apple(2), fig(3), pear(1).
    const QString p = makeWords(this, path(S("r.dbf")), {S("pear"), S("apple"), S("fig")}, {1, 2, 3});
    {
        DBSERVER t(p);
        ASSERT_TRUE(t.CREATEINDEX(S("synced"), S("K")));
        // quick.ntx starts out on key V, so the rebuildable index on K below must replace it whole
        // rather than reuse it.
        ASSERT_TRUE(t.CREATEINDEX(S("quick"), S("V")));   // an older file of another key, to be replaced
    }
    QFile::setPermissions(path(S("quick.ntx")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QFile::Permissions perms = QFile::permissions(path(S("quick.ntx")));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    {
        DBSERVER t(p);
        // The fourth argument marks the index as rebuildable. Built on the same key over the same
        // table, quick.ntx must come out byte for byte equal to synced.ntx.
        ASSERT_TRUE(t.CREATEINDEX(path(S("quick.ntx")), S("K"), false, true)) << t.LASTERROR().toStdString();
        EXPECT_EQ(order(t), (QList<int>{2, 3, 1}));
    }
    const auto bytes = [this](const char* name) {
        QFile f(path(S(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_FALSE(bytes("quick.ntx").isEmpty());
    EXPECT_EQ(bytes("quick.ntx"), bytes("synced.ntx"));
    EXPECT_EQ(QFile::permissions(path(S("quick.ntx"))), perms);
    // Comparing the folder listing with the one taken before shows that no extra file was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);

    {
        DBSERVER t(p);
        ASSERT_TRUE(t.CREATEINDEX(S("quick"), S("K"), false, true));
        t.GOTO(1);
        // pear at record 1 becomes aaa, so the order becomes 1, 2, 3. After the block closes, the
        // file is expected to hold that order.
        t.FIELDPUT(S("K"), S("aaa"));
    }
    auto f = cvd::ntx::read(path(S("quick.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    QList<quint32> recnos;
    for (const auto& e : f->entries)
        recnos << e.recno;
    EXPECT_EQ(recnos, (QList<quint32>{1, 2, 3}));
    DBSERVER t(p);
    ASSERT_TRUE(t.SETINDEX(S("quick")));
    EXPECT_EQ(order(t), (QList<int>{1, 2, 3}));

    // A folder that is not there: a clear error, nothing made.
    EXPECT_FALSE(t.CREATEINDEX(path(S("none/q.ntx")), S("K"), false, true));
    EXPECT_FALSE(QFileInfo::exists(path(S("none"))));
}

TEST_F(DbfIndex, UniqueOrderIsRebuiltAfterChanges)
{
    // Keys a, b, a: the unique order keeps a(1) and b(2).
    const QString p = makeWords(this, path(S("uu.dbf")), {S("a"), S("b"), S("a")}, {1, 2, 3});
    DBSERVER t(p);
    ASSERT_TRUE(t.CREATEINDEX(S("uu"), S("K"), true));
    EXPECT_EQ(order(t), (QList<int>{1, 2}));
    t.GOTO(1);
    // With record 1 now z, the first a is record 3, so the rebuilt order is a(3), b(2), z(1).
    t.FIELDPUT(S("K"), S("z"));
    EXPECT_EQ(order(t), (QList<int>{3, 2, 1}));
    t.APPEND();
    // Record 4 gets key b, which record 2 already holds, so the unique order stays the same.
    t.FIELDPUT(S("K"), S("b"));
    EXPECT_EQ(order(t), (QList<int>{3, 2, 1}));
}

TEST_F(DbfIndex, PackAndZapRebuildTheOrder)
{
    const QString p = makeWords(this, path(S("pz.dbf")), {S("c"), S("b"), S("a")}, {1, 2, 3});
    // Opened exclusive for PACK and ZAP.
    DBSERVER t(p, false);
    ASSERT_TRUE(t.CREATEINDEX(S("pz"), S("K")));
    t.GOTO(2);
    t.DELETE();
    // Deleting b(2) and packing renumbers a from 3 to 2, giving the order a(2), c(1), and the file
    // drops to two entries.
    ASSERT_TRUE(t.PACK());
    EXPECT_EQ(order(t), (QList<int>{2, 1}));
    auto f = cvd::ntx::read(path(S("pz.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->entries.size(), 2);
    ASSERT_TRUE(t.ZAP());
    EXPECT_TRUE(t.ISEOF());
    // After ZAP and CLOSE, the file on disk is expected to have no entries.
    t.CLOSE();
    f = cvd::ntx::read(path(S("pz.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(f->entries.isEmpty());
}

TEST_F(DbfIndex, BoardLineKeysThroughSort5)
{
    const QString p = path(S("b.dbf"));
    DBSTRUCTURE s;
    // Twenty-five numeric fields B1 to B25 of width 2, plus SEQ.
    for (int i = 1; i <= 25; ++i)
        s.append({S("B%1").arg(i), QLatin1Char('N'), 2, 0});
    s.append({S("SEQ"), QLatin1Char('N'), 5, 0});
    ASSERT_TRUE(DBSERVER::CREATE(p, s));
    DBSERVER t(p, false);
    // Two boards whose first row holds the same numbers in other squares.
    const int rows[3][5] = {{3, 20, 40, 50, 70}, {70, 3, 50, 20, 40}, {1, 16, 31, 46, 61}};
    for (const auto& r : rows) {
        t.APPEND();
        for (int c = 0; c < 5; ++c)
            t.FIELDPUT(S("B%1").arg(1 + 5 * c), r[c]);
    }
    // StrZero(,2) turns each value into two digits, so row 3 gives 0116314661, which sorts first.
    const QString key = S("Sort5(StrZero(B1,2)+StrZero(B6,2)+StrZero(B11,2)+StrZero(B16,2)+StrZero(B21,2))");
    ASSERT_TRUE(t.CREATEINDEX(S("br1.ntx"), key)) << t.LASTERROR().toStdString();
    EXPECT_EQ(order(t), (QList<int>{3, 1, 2}));
    auto f = cvd::ntx::read(path(S("br1.ntx")), nullptr);
    ASSERT_TRUE(f.has_value());
    // Rows 1 and 2 are expected to share one key, so they stay in record order 1, 2 after row 3.
    EXPECT_EQ(f->entries.at(1).key, QByteArray("0320405070"));
    EXPECT_EQ(f->entries.at(2).key, QByteArray("0320405070"));
}

TEST_F(DbfIndex, IndexThatDoesNotMatchItsTable)
{
    // ia indexes table a with four records, so its entries point at records 1 to 4.
    const QString a = makeWords(this, path(S("a.dbf")), {S("a"), S("b"), S("c"), S("d")}, {1, 2, 3, 4});
    {
        DBSERVER t(a);
        ASSERT_TRUE(t.CREATEINDEX(S("ia"), S("K")));
        ASSERT_TRUE(t.CREATEINDEX(S("iv"), S("V")));
    }
    const QString b = makeWords(this, path(S("b.dbf")), {S("x")}, {1});
    ASSERT_TRUE(DBSERVER::CREATE(path(S("other.dbf")), {{S("Z"), QLatin1Char('C'), 3, 0}}));
    const QByteArray indexBytes = readBytes(path(S("ia.ntx")));
    errors().clear();
    {
        DBSERVER t(b);
        // b has a single record, so ia does not fit it; the refusal names the file and record 2,
        // the first record b lacks. The key and position stay as they were.
        EXPECT_FALSE(t.SETINDEX(S("ia")));
        EXPECT_TRUE(t.LASTERROR().contains(S("ia.ntx"))) << t.LASTERROR().toStdString();
        EXPECT_TRUE(t.LASTERROR().contains(S("record 2"))) << t.LASTERROR().toStdString();
        EXPECT_TRUE(t.INDEXKEY().isEmpty());
        EXPECT_EQ(t.RECNO(), 1);
    }
    {
        DBSERVER t(path(S("other.dbf")));
        // other.dbf has only field Z, so ia's key is refused as not matching. A name with no file
        // is refused with its .ntx name.
        EXPECT_FALSE(t.SETINDEX(S("ia")));
        EXPECT_TRUE(t.LASTERROR().contains(S("does not match"))) << t.LASTERROR().toStdString();
        EXPECT_FALSE(t.SETINDEX(S("nosuch")));
        EXPECT_TRUE(t.LASTERROR().contains(S("nosuch.ntx")));
    }
    // Each of the three refused SETINDEX calls records one error.
    EXPECT_EQ(errors().size(), 3);
    // A damaged index file.
    QByteArray broken = indexBytes;
    // Cut to 700 bytes, the index must be refused and left as it is, with ia untouched.
    broken.truncate(700);
    ASSERT_TRUE(writeBytes(path(S("ib.ntx")), broken));
    DBSERVER t(a);
    EXPECT_FALSE(t.SETINDEX(S("ib")));
    EXPECT_TRUE(t.LASTERROR().contains(S("ib.ntx")));
    EXPECT_EQ(readBytes(path(S("ib.ntx"))), broken);
    EXPECT_EQ(readBytes(path(S("ia.ntx"))), indexBytes);
    // A key naming an unknown field fails before any file is written.
    EXPECT_FALSE(t.CREATEINDEX(S("bad"), S("NOFIELD+K")));
    EXPECT_FALSE(QFileInfo::exists(path(S("bad.ntx"))));
}

TEST_F(DbfIndex, ReadOnlyTableMayWriteAnIndexElsewhere)
{
    const QString p = makeWords(this, path(S("r.dbf")), {S("b"), S("a")}, {1, 2});
    QDir().mkdir(path(S("idx")));
    // The third flag is set here, and an index is still expected to be written into the idx folder
    // made just above; keys b, a give the order 2, 1.
    DBSERVER t(p, true, true);
    ASSERT_TRUE(t.CREATEINDEX(path(S("idx/r.ntx")), S("K")));
    EXPECT_EQ(order(t), (QList<int>{2, 1}));
}
