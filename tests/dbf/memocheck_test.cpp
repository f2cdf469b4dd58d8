// A memo file that does not hold the texts its table names: the signs that
// tell it from stored texts, and none for a whole file.
#include "fixture.h"
#include "platform/dbf/memocheck.h"

#include <random>

using namespace dbftest;

class DbfMemoCheck : public DbfTest {};

TEST_F(DbfMemoCheck, SignsOfTextsThatWereNeverStored)
{
    // Three records whose texts stand in blocks 1 to 3; record 2 is checked.
    const QString good = makeMixed(QStringLiteral("good.dbf"), 3);
    const QByteArray table = readBytes(good);
    const QByteArray memo = readBytes(path(QStringLiteral("good.dbt")));
    ASSERT_EQ(memo.size(), 4 * 512);
    const struct {
        const char* name;
        std::function<void(QByteArray& table, QByteArray& memo)> damage;
        QStringList signs;
    } cases[] = {
        {"a whole file", [](QByteArray&, QByteArray&) {}, {}},
        {"a header whose next block falls inside the file", [](QByteArray&, QByteArray& m) { putLe32(m, 0, 3); }, {}},
        {"a pointer past the end: reading the field tells it",
         [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + kMixedRecordLen + 43, 10, "     99999"); },
         {}},
        {"a header without a next block",
         [](QByteArray&, QByteArray& m) { putLe32(m, 0, 0); },
         {"its header gives block 0 as the next free one, but the file holds 4 blocks"}},
        {"a header past the file",
         [](QByteArray&, QByteArray& m) { putLe32(m, 0, 3000000000u); },
         {"its header gives block 3000000000 as the next free one, but the file holds 4 blocks"}},
        {"a text ending in one end-of-file byte",
         [](QByteArray&, QByteArray& m) { m[1024 + 7] = 'x'; },
         {"the text read lacks the end mark of a stored text"}},
        {"a text running to the end of the file",
         [](QByteArray&, QByteArray& m) { m.truncate(1024 + 6); putLe32(m, 0, 3); },
         {"the text read lacks the end mark of a stored text"}},
        {"a text holding a zero byte",
         [](QByteArray&, QByteArray& m) { m[1024 + 2] = '\0'; },
         {"the text read holds control codes that no stored text holds"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray t = table, m = memo;
        c.damage(t, m);
        const QString p = path(QStringLiteral("bad.dbf"));
        ASSERT_TRUE(writeBytes(p, t));
        ASSERT_TRUE(writeBytes(path(QStringLiteral("bad.dbt")), m));
        EXPECT_EQ(DbMemoFaults(p, 2, {QStringLiteral("m")}), c.signs);
    }
    // A table without its memo file shows nothing here (opening it tells).
    QFile::remove(path(QStringLiteral("bad.dbt")));
    EXPECT_TRUE(DbMemoFaults(path(QStringLiteral("bad.dbf")), 2, {QStringLiteral("M")}).isEmpty());
}

// A memo file garbled throughout from its first byte: its header and its
// texts show it, and it is told as one error naming the file and the record.
TEST_F(DbfMemoCheck, AGarbledMemoFileIsToldOnceNamingTheFileAndTheRecord)
{
    const QString p = makeMixed(QStringLiteral("g.dbf"), 3);
    QByteArray m = readBytes(path(QStringLiteral("g.dbt")));
    std::mt19937 random(29);
    for (char& c : m)
        c = char(random() & 0xFF);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("g.dbt")), m));
    for (int recno = 1; recno <= 3; ++recno) {
        const QStringList signs = DbMemoFaults(p, recno, {QStringLiteral("M")});
        // (Random bytes before the first end-of-file byte hold control codes too.)
        ASSERT_GE(signs.size(), 2) << recno << ": " << signs.join(" | ").toStdString();
        EXPECT_TRUE(signs[0].startsWith("its header gives block ")) << signs[0].toStdString();
        EXPECT_EQ(signs[1], "the text read lacks the end mark of a stored text");
    }
    errors().clear();
    EXPECT_FALSE(DbTellMemoFaults(p, 2, {QStringLiteral("M")}, QStringLiteral("record 2")));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].FILENAME.endsWith(QStringLiteral("g.dbt"))) << errors()[0].FILENAME.toStdString();
    EXPECT_TRUE(errors()[0].DESCRIPTION.startsWith(QStringLiteral("g.dbt does not hold the texts of record 2")))
        << errors()[0].DESCRIPTION.toStdString();
    EXPECT_EQ(errors()[0].DESCRIPTION.count(QStringLiteral("g.dbt")), 1);
    // The file stays as it was.
    EXPECT_EQ(readBytes(path(QStringLiteral("g.dbt"))), m);
    errors().clear();
    const QString good = makeMixed(QStringLiteral("w.dbf"), 3);
    EXPECT_TRUE(DbTellMemoFaults(good, 2, {QStringLiteral("M")}, QStringLiteral("record 2")));
    EXPECT_TRUE(errors().isEmpty());
}
