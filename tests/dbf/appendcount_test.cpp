// An append to a shared table counts the records under the append lock,
// as the header holds them then: another workstation may have appended
// meanwhile. A count that cannot be read is never taken for the count this
// object saw last: the append is refused, told with the file and the cause,
// and nothing is written over the other workstation's record.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "support/iofaults.h"

#include <cstring>
#include <optional>

using namespace dbftest;

class DbfAppendCount : public DbfTest {};

TEST_F(DbfAppendCount, AnAppendWhoseCountCannotBeReadWritesNothingOverAnotherWorkstationsRecord)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    // The count is read at a unit's beginning (its before-images) and again
    // at its first append, under the append lock: either read may fail.
    struct CASE {
        const char* WHAT;
        bool UNIT;
        int NTH;   // the read of the count that fails (0: every one)
    };
    for (const CASE c : {CASE{"an append", false, 0}, CASE{"a unit's beginning", true, 1},
                         CASE{"an append under a unit", true, 2}}) {
        SCOPED_TRACE(c.WHAT);
        QFile::remove(path(S("t.dbf")));
        QFile::remove(path(S("t.dbt")));
        const QString table = makeMixed(S("t.dbf"), 2);
        // This workstation has the table open and has seen its two records.
        DBSERVER mine(table, true);
        ASSERT_TRUE(mine.USED()) << mine.STATUS().toStdString();
        ASSERT_EQ(mine.RECCOUNT(), 2);
        // Another workstation appends a record meanwhile.
        {
            DBSERVER other(table, true);
            ASSERT_TRUE(other.APPEND());
            ASSERT_TRUE(other.FIELDPUT(S("NAME"), S("theirs")));
            ASSERT_TRUE(other.COMMIT());
        }
        const QByteArray theirs = readBytes(table);
        errors().clear();
        bool begun = true, appended = true, committed = true;
        int failedReads = 0;
        QString lastError;
        {
            // The read of the header's record count fails (EIO).
            const iofaults::FailingRead failing("t.dbf", 4, 4, c.NTH);
            std::optional<DBUNIT> unit;
            if (c.UNIT) {
                unit.emplace();
                begun = unit->BEGIN({{&mine, {}}});
                lastError = unit->LASTERROR();
            }
            if (begun) {
                appended = mine.APPEND();
                lastError = mine.LASTERROR();
                if (appended)
                    mine.FIELDPUT(S("NAME"), S("mine"));
                committed = unit ? unit->COMMIT() : mine.COMMIT();
                if (unit && !committed)
                    unit->ROLLBACK();
            }
            failedReads = failing.failed();
        }
        mine.CLOSE();
        EXPECT_GE(failedReads, 1);
        EXPECT_FALSE(begun && appended);
        if (c.UNIT) {
            EXPECT_FALSE(begun && committed);
        }
        EXPECT_TRUE(lastError.contains(table) && lastError.contains(eio)) << lastError.toStdString();
        // Nothing written: the other workstation's record stands.
        EXPECT_EQ(readBytes(table), theirs);
        DBSERVER after(table, true, true);
        EXPECT_EQ(after.RECCOUNT(), 3);
        EXPECT_TRUE(after.GOTO(3));
        EXPECT_EQ(FieldValue(after.FIELDGET(S("NAME"))).toString().trimmed(), S("theirs"));
        // A refused append is told once, naming the file and the cause; a
        // unit that does not begin tells its caller (LASTERROR), as every
        // refusal of a beginning.
        int told = 0;
        for (const ERRORINFO& e : errors())
            told += e.DESCRIPTION.contains(table) && e.DESCRIPTION.contains(eio) ? 1 : 0;
        EXPECT_EQ(told, begun ? 1 : 0);
        // Once the count reads again, the append goes after their record.
        after.CLOSE();
        DBSERVER again(table, true);
        ASSERT_TRUE(again.APPEND()) << again.LASTERROR().toStdString();
        ASSERT_TRUE(again.FIELDPUT(S("NAME"), S("mine")));
        ASSERT_TRUE(again.COMMIT());
        again.CLOSE();
        DBSERVER last(table, true, true);
        EXPECT_EQ(last.RECCOUNT(), 4);
        EXPECT_TRUE(last.GOTO(3));
        EXPECT_EQ(FieldValue(last.FIELDGET(S("NAME"))).toString().trimmed(), S("theirs"));
    }
}

// A unit keeps the bytes after the table's last record (the end mark),
// which its first append writes over: when its writer dies after its data
// reached the disk, the next opening puts them back with the records. Where
// they cannot be read, the unit could not put them back, and it is refused
// before it writes anything (told with the file and the cause), never begun
// without them: the table stays as it was, end mark and all.
TEST_F(DbfAppendCount, AUnitWhoseTableEndCannotBeReadIsRefusedBeforeItWrites)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString table = makeMixed(S("t.dbf"), 2);
    const QByteArray before = readBytes(table);
    ASSERT_GE(before.size(), 12);
    const auto le = [&](int at, int n) {
        qint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | quint8(before.at(at + i));
        return v;
    };
    const qint64 end = le(8, 2) + le(4, 4) * le(10, 2);
    ASSERT_LT(end, before.size());
    // The writer: its read of the end mark fails; a unit it begins is killed
    // once its appended record is on the disk.
    const pid_t writer = startChild([&] {
        const iofaults::FailingRead failing("t.dbf", size_t(std::min<qint64>(before.size() - end, 512)), off_t(end));
        killAt("unit:data-synced");
        DBSERVER mine(table, true);
        if (!mine.USED())
            return 2;
        DBUNIT unit;
        if (!unit.BEGIN({{&mine, {}}})) {
            const QString told = unit.LASTERROR();
            return failing.failed() == 1 && told.contains(table) && told.contains(eio) ? 0 : 3;
        }
        mine.APPEND();
        mine.FIELDPUT(S("NAME"), S("mine"));
        unit.COMMIT();
        return 4;
    });
    EXPECT_EQ(waitChild(writer), 0);
    // The next opening settles whatever the writer left: the table is as it was.
    DBSERVER after(table, true);
    ASSERT_TRUE(after.USED()) << after.STATUS().toStdString();
    EXPECT_EQ(after.RECCOUNT(), 2);
    after.CLOSE();
    EXPECT_EQ(readBytes(table), before);
}
