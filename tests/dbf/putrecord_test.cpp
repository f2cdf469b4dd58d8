// One change of a record, all or nothing (PUTRECORD): a change that cannot
// be written whole leaves the table and memo files byte for byte as they
// were, whether the memo file's lock is held elsewhere, the disk fills while
// the memo texts are written, or the record itself cannot be written.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "support/iofaults.h"

#include <QFile>

using namespace dbftest;
using iofaults::DiskFull;
using iofaults::MemoLockedElsewhere;

namespace {

DBSTRUCTURE twoMemos()
{
    return {
        {S("NAME"), QLatin1Char('C'), 20, 0},
        {S("M1"), QLatin1Char('M'), 10, 0},
        {S("M2"), QLatin1Char('M'), 10, 0},
        {S("STAMP"), QLatin1Char('C'), 8, 0},
    };
}

QString text(char c, int n) { return QString(n, QLatin1Char(c)); }

} // namespace

class DbfPutRecord : public DbfTest {
protected:
    QString table, memo;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = path(S("two.dbf"));
        memo = path(S("two.dbt"));
        ASSERT_TRUE(DBSERVER::CREATE(table, twoMemos()));
        DBSERVER t(table, false);
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT(S("NAME"), S("row%1").arg(i));
            t.FIELDPUT(S("M1"), S("first memo of row %1").arg(i));
            t.FIELDPUT(S("M2"), S("second memo of row %1").arg(i));
        }
        ASSERT_TRUE(t.CLOSE());
    }

    // The change the tests make: both memo texts (two blocks each), the name
    // and the stamp.
    static DBSERVER::FIELDVALUES change()
    {
        return {{S("NAME"), S("changed")}, {S("M1"), text('a', 900)}, {S("M2"), text('b', 900)}, {S("STAMP"), S("20260101")}};
    }
};

TEST_F(DbfPutRecord, WritesTheWholeChangeAndLeavesTheOldMemoBlocksAlone)
{
    const QByteArray memoBefore = readBytes(memo);
    DBSERVER t(table, true);
    ASSERT_TRUE(t.GOTO(2));
    ASSERT_TRUE(t.RLOCK());
    ASSERT_TRUE(t.PUTRECORD(change()));
    EXPECT_EQ(t.RECNO(), 2);
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M1"))).toString(), text('a', 900));
    t.CLOSE();

    DBSERVER r(table, true, true);
    ASSERT_TRUE(r.GOTO(2));
    EXPECT_EQ(FieldValue(r.FIELDGET(S("NAME"))).toString().trimmed(), S("changed"));
    EXPECT_EQ(FieldValue(r.FIELDGET(S("M1"))).toString(), text('a', 900));
    EXPECT_EQ(FieldValue(r.FIELDGET(S("M2"))).toString(), text('b', 900));
    EXPECT_EQ(FieldValue(r.FIELDGET(S("STAMP"))).toString(), S("20260101"));
    // Every block that existed stays as it was; the new texts follow them.
    const QByteArray memoAfter = readBytes(memo);
    EXPECT_EQ(memoAfter.mid(4, memoBefore.size() - 4), memoBefore.mid(4));
    EXPECT_EQ(memoAfter.size(), memoBefore.size() + 4 * 512);

    // An appended record gets its fields and the count together.
    DBSERVER a(table, true);
    ASSERT_TRUE(a.APPEND());
    ASSERT_TRUE(a.PUTRECORD(change()));
    EXPECT_EQ(a.RECNO(), 4);
    a.CLOSE();
    DBSERVER again(table, true, true);
    EXPECT_EQ(again.RECCOUNT(), 4);
    ASSERT_TRUE(again.GOTO(4));
    EXPECT_EQ(FieldValue(again.FIELDGET(S("M2"))).toString(), text('b', 900));
    EXPECT_TRUE(errors().isEmpty());
}

struct FAILCASE {
    const char* NAME;
    bool APPENDED;
    enum { LOCKED, FULL_AT_SECOND_MEMO, FULL_AT_RECORD } HOW;
};

TEST_F(DbfPutRecord, AChangeThatFailsPartWayLeavesBothFilesAsTheyWere)
{
    const FAILCASE cases[] = {
        {"memo file locked elsewhere, existing record", false, FAILCASE::LOCKED},
        {"memo file locked elsewhere, appended record", true, FAILCASE::LOCKED},
        {"disk full at the second memo text, existing record", false, FAILCASE::FULL_AT_SECOND_MEMO},
        {"disk full at the second memo text, appended record", true, FAILCASE::FULL_AT_SECOND_MEMO},
        {"disk full at the appended record itself", true, FAILCASE::FULL_AT_RECORD},
    };
    for (const FAILCASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        const QByteArray tableBefore = readBytes(table);
        const QByteArray memoBefore = readBytes(memo);
        ASSERT_FALSE(tableBefore.isEmpty());
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.GOTO(2));
            if (c.APPENDED) {
                ASSERT_TRUE(t.APPEND());
            }
            std::optional<MemoLockedElsewhere> lock;
            std::optional<DiskFull> full;
            switch (c.HOW) {
            case FAILCASE::LOCKED:
                lock.emplace(memo);
                ASSERT_TRUE(lock->held());
                break;
            case FAILCASE::FULL_AT_SECOND_MEMO:
                // Room for the first text's two blocks, not the second's.
                full.emplace(memoBefore.size() + 1024 + 100);
                break;
            case FAILCASE::FULL_AT_RECORD:
                // The memo texts are written; the record finds the disk full
                // (one byte of room: a half-written record).
                DbSetTestHook([&](const char* point) {
                    if (QByteArray(point) == "putrecord:memo-written")
                        full.emplace(tableBefore.size());
                });
                break;
            }
            EXPECT_FALSE(t.PUTRECORD(change()));
            EXPECT_FALSE(t.LASTERROR().isEmpty());
            full.reset();
            DbSetTestHook(nullptr);
            if (c.APPENDED) {
                EXPECT_TRUE(t.ISEOF());
                EXPECT_EQ(t.RECCOUNT(), 3);
            } else {
                // The record reads as the file holds it.
                EXPECT_EQ(t.RECNO(), 2);
                EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("row2"));
                EXPECT_EQ(FieldValue(t.FIELDGET(S("M1"))).toString(), S("first memo of row 2"));
            }
            // Closing writes nothing more.
            t.CLOSE();
        }
        EXPECT_EQ(readBytes(table), tableBefore);
        EXPECT_EQ(readBytes(memo), memoBefore);
        DBSERVER r(table, true, true);
        EXPECT_EQ(r.RECCOUNT(), 3);
        ASSERT_TRUE(r.GOTO(2));
        EXPECT_EQ(FieldValue(r.FIELDGET(S("M2"))).toString(), S("second memo of row 2"));
        // The table takes the same change once the fault is gone.
        r.CLOSE();
        DBSERVER w(table, true);
        ASSERT_TRUE(w.GOTO(2));
        EXPECT_TRUE(w.PUTRECORD(change()));
        w.CLOSE();
        SetUp();
    }
}

// Several records as one change (PUTRECORDS): when the third of three cannot
// be written, the two written before it get their old bytes back and the
// memo file is cut back, so both files are byte for byte as they were.
TEST_F(DbfPutRecord, SeveralRecordsAreWrittenAllOrNothing)
{
    enum class HOW { MEMO_FULL, NO_RECORD };
    for (HOW how : {HOW::MEMO_FULL, HOW::NO_RECORD}) {
        SCOPED_TRACE(how == HOW::MEMO_FULL ? "the disk fills at the third record's memo" : "no third record");
        // An old date of last update, which the change put back keeps.
        {
            QByteArray old = readBytes(table);
            old[1] = char(99), old[2] = char(1), old[3] = char(1);
            QFile f(table);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QByteArray tableBefore = readBytes(table), memoBefore = readBytes(memo);
        DBSERVER t(table, true);
        ASSERT_TRUE(t.USED());
        const DBSERVER::RECORDCHANGES changes = {{1, change()}, {2, change()}, {how == HOW::NO_RECORD ? 9 : 3, change()}};
        {
            // Room for two records' texts (four texts of two blocks each)
            // and half of the third's.
            std::optional<DiskFull> full;
            if (how == HOW::MEMO_FULL)
                full.emplace(memoBefore.size() + 4 * 1024 + 700);
            int written = 0;
            DbSetTestHook([&](const char* point) {
                if (QByteArray(point) == "putrecord:record-written")
                    ++written;
            });
            EXPECT_FALSE(t.PUTRECORDS(changes));
            DbSetTestHook(nullptr);
            // Two records written before the third failed, then both put back.
            EXPECT_EQ(written, 4);
        }
        EXPECT_FALSE(t.LASTERROR().isEmpty());
        ASSERT_TRUE(t.GOTO(1));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("row1"));
        t.CLOSE();
        EXPECT_EQ(readBytes(table), tableBefore);
        EXPECT_EQ(readBytes(memo), memoBefore);
    }
    // With room, every record takes its change.
    DBSERVER t(table, true);
    ASSERT_TRUE(t.PUTRECORDS({{3, change()}, {1, change()}}));
    EXPECT_EQ(t.RECNO(), 1);
    for (int r : {1, 3}) {
        ASSERT_TRUE(t.GOTO(r));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("changed"));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M2"))).toString(), text('b', 900));
    }
    ASSERT_TRUE(t.GOTO(2));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("row2"));
}
