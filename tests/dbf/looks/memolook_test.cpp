// A memo file whose size or bytes cannot be read (a look that fails, as on
// a disk or a share that fails the call) is never taken for an answer: a new
// text is not placed by a size that was not read (it would go over the
// texts at the file's start), a read is told as a read that failed, not as
// a damaged pointer, and the memo check tells that it could not look rather
// than that it saw nothing.
#include "dbf/fixture.h"
#include "support/fieldvalue.h"
#include "platform/dbf/memocheck.h"
#include "support/iofaults.h"

using namespace dbftest;

class DbfMemoLook : public DbfTest {
protected:
    static QString textOf(int i) { return S("memo %1").arg(i); }

    // "name|text" of every record, read by a sound opening.
    QStringList rows(const QString& table)
    {
        DBSERVER t(table, true, true);
        if (!t.USED())
            return {S("<unopened>")};
        QStringList out;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() + S("|") + FieldValue(t.FIELDGET(S("M"))).toString();
        return out;
    }
};

// Every look at the memo file's size fails while a text is written, in
// shared and in exclusive use: the write is refused and told once, naming
// the memo file; not a byte of the memo file changes, and every text reads
// as before. Once the file answers, the same text is written past the end.
TEST_F(DbfMemoLook, ATextIsNotWrittenWhereTheMemoFilesSizeCannotBeRead)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        const QString table = makeMixed(shared ? S("sh.dbf") : S("ex.dbf"), 3);
        const QString memo = path(shared ? S("sh.dbt") : S("ex.dbt"));
        const QByteArray before = readBytes(memo);
        const QStringList rowsBefore = rows(table);
        errors().clear();
        {
            DBSERVER t(table, shared);
            ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
            ASSERT_TRUE(t.GOTO(3));
            {
                const iofaults::FailingLook failing(shared ? "sh.dbt" : "ex.dbt", iofaults::FSTAT, 1,
                                                      iofaults::MODE::FORGOOD);
                EXPECT_FALSE(t.FIELDPUT(S("M"), S("a new text")));
                EXPECT_GE(failing.failed(), 1);
            }
            EXPECT_EQ(readBytes(memo), before);
            EXPECT_TRUE(t.LASTERROR().contains(memo)) << t.LASTERROR().toStdString();
            EXPECT_EQ(errors().size(), 1);
            for (const ERRORINFO& e : errors()) {
                EXPECT_EQ(e.SUBCODE, 1010);
                EXPECT_EQ(e.FILENAME, memo);
            }
            EXPECT_TRUE(t.FIELDPUT(S("M"), S("a new text")));
            EXPECT_TRUE(t.COMMIT());
        }
        EXPECT_EQ(readBytes(memo).left(512).mid(4), before.left(512).mid(4));
        EXPECT_EQ(readBytes(memo).mid(512, before.size() - 512), before.mid(512));
        QStringList expected = rowsBefore;
        expected[2] = S("name3|a new text");
        EXPECT_EQ(rows(table), expected);
    }
}

// A text whose memo file's size cannot be read is told as a read that
// failed, naming the memo file, never as a pointer past the end of the file
// (a damaged field); the next sound read gives the text.
TEST_F(DbfMemoLook, AReadWhoseSizeCannotBeReadIsToldAsARead)
{
    const QString table = makeMixed(S("r.dbf"), 2);
    DBSERVER t(table, true, true);
    ASSERT_TRUE(t.USED());
    ASSERT_TRUE(t.GOTO(2));
    errors().clear();
    {
        const iofaults::FailingLook failing("r.dbt", iofaults::FSTAT, 1, iofaults::MODE::FORGOOD);
        // Not read, never an empty text.
        const FieldRead read = t.FIELDGET(S("M"));
        EXPECT_FALSE(read.isRead());
        EXPECT_TRUE(read.cause().contains(S("r.dbt"))) << read.cause().toStdString();
    }
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().first().SUBCODE, 1010);
    EXPECT_FALSE(errors().first().DESCRIPTION.contains(S("past the end"))) << errors().first().DESCRIPTION.toStdString();
    EXPECT_TRUE(errors().first().DESCRIPTION.contains(S("cannot be read"))) << errors().first().DESCRIPTION.toStdString();
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), textOf(2));
}

// The memo check of a record whose memo file's size cannot be read: it says
// that it could not check, and telling it is one read error that claims no
// damage. A sound look shows no sign.
TEST_F(DbfMemoLook, AMemoCheckThatCannotLookSaysSo)
{
    const QString table = makeMixed(S("c.dbf"), 3);
    const QString memo = path(S("c.dbt"));
    QStringList signs;
    bool told = true;
    {
        const iofaults::FailingLook failing("c.dbt", iofaults::FSTAT, 1, iofaults::MODE::FORGOOD);
        signs = DbMemoFaults(table, 2, {S("M")});
        told = DbTellMemoFaults(table, 2, {S("M")}, S("record 2"));
        EXPECT_GE(failing.failed(), 2);
    }
    ASSERT_EQ(signs.size(), 1) << signs.join(S(" | ")).toStdString();
    EXPECT_TRUE(signs.first().startsWith(S("it could not be checked: ") + memo)) << signs.first().toStdString();
    EXPECT_FALSE(told);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().first().SUBCODE, 1010);
    EXPECT_EQ(errors().first().FILENAME, memo);
    EXPECT_FALSE(errors().first().DESCRIPTION.contains(S("damaged"))) << errors().first().DESCRIPTION.toStdString();
    EXPECT_TRUE(DbMemoFaults(table, 2, {S("M")}).isEmpty());
}
