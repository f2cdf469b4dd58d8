// A record write that fails once (EIO) while the table moves on: the
// navigation that wrote it back says false (and still moves), the record is
// as the file holds it, the change is not written later, and a unit over
// the records refuses its commit, naming the record, so that its roll-back
// leaves the table as it was.
#include "fixture.h"

#include "support/iofaults.h"

#include <QDir>

using namespace dbftest;
using iofaults::FailingFile;

namespace {

QStringList journalsIn(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden);
}

} // namespace

class DbfUnitWrite : public DbfTest {
protected:
    QString table;
    QByteArray before;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = path(S("marks.dbf"));
        ASSERT_TRUE(DBSERVER::CREATE(table, {{S("NAME"), QLatin1Char('C'), 20, 0}}));
        DBSERVER t(table, false);
        for (int i = 1; i <= 6; ++i) {
            ASSERT_TRUE(t.APPEND());
            ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("name%1").arg(i)));
        }
        ASSERT_TRUE(t.COMMIT());
        t.CLOSE();
        before = readBytes(table);
    }

    bool toldFor(const QString& file) const
    {
        for (const ERRORINFO& e : errors())
            if (e.FILENAME == file)
                return true;
        return false;
    }
};

// Five records marked deleted under one unit, as a caller that goes on
// after a navigation that failed; the n-th write of the table fails once.
TEST_F(DbfUnitWrite, AUnitWhoseRecordWriteFailedOnceRefusesToCommitAndRollsBackWhole)
{
    for (const bool shared : {true, false}) {
        for (const int failing : {1, 3, 5}) {
            SCOPED_TRACE(std::string(shared ? "shared" : "exclusive") + ", write " + std::to_string(failing) + " fails");
            ASSERT_TRUE(writeBytes(table, before));
            errors().clear();
            bool committed = true;
            QString why;
            {
                DBSERVER t(table, shared);
                ASSERT_TRUE(t.USED());
                DBUNIT unit;
                ASSERT_TRUE(unit.BEGIN({{&t, {1, 2, 3, 4, 5}}})) << unit.LASTERROR().toStdString();
                const FailingFile fault(table, failing, FailingFile::ONCE);
                ASSERT_TRUE(fault.armed());
                for (int r = 1; r <= 5; ++r) {
                    const bool synced = t.GOTO(r);
                    // Only the move that wrote the failing record back says
                    // false; that record is as the file holds it.
                    EXPECT_EQ(synced, r != failing + 1) << "GOTO(" << r << ")";
                    EXPECT_EQ(t.RECNO(), r);
                    if (!synced) {
                        EXPECT_TRUE(t.GOTO(failing));
                        EXPECT_FALSE(t.DELETED());
                        EXPECT_TRUE(t.GOTO(r));
                    }
                    t.DELETE();
                }
                committed = unit.COMMIT();
                why = unit.LASTERROR();
                EXPECT_GE(fault.writes(), failing);
                if (!committed) {
                    EXPECT_TRUE(unit.ROLLBACK()) << unit.LASTERROR().toStdString();
                }
                t.CLOSE();
            }
            EXPECT_FALSE(committed);
            EXPECT_TRUE(why.contains(S("marks.dbf")) && why.contains(S("record %1").arg(failing))) << why.toStdString();
            EXPECT_TRUE(toldFor(table));
            EXPECT_EQ(readBytes(table), before);
            EXPECT_TRUE(journalsIn(dir.path()).isEmpty()) << journalsIn(dir.path()).join(S(" ")).toStdString();
            DBSERVER again(table, true, true);
            int live = 0;
            for (again.GOTOP(); !again.ISEOF(); again.SKIP(1))
                ++live;
            EXPECT_EQ(live, 6);
        }
    }
}

// Outside a unit: the change that could not be written is dropped, not
// written by a later move, nor seen again through the records read ahead.
TEST_F(DbfUnitWrite, AWriteThatFailedIsNeitherWrittenLaterNorReadBack)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        ASSERT_TRUE(writeBytes(table, before));
        errors().clear();
        {
            DBSERVER t(table, shared);
            ASSERT_TRUE(t.USED());
            ASSERT_TRUE(t.GOTO(2));
            ASSERT_TRUE(t.DELETE());
            const FailingFile fault(table, 1, FailingFile::ONCE);
            EXPECT_FALSE(t.GOTO(3));
            EXPECT_EQ(t.RECNO(), 3);
            EXPECT_TRUE(t.GOTO(2));
            EXPECT_FALSE(t.DELETED());
            EXPECT_TRUE(t.COMMIT());
            t.CLOSE();
        }
        EXPECT_TRUE(toldFor(table));
        EXPECT_EQ(readBytes(table), before);
        // A loop that writes every record and goes on after a failing move
        // still ends on a table whose every write fails.
        {
            DBSERVER t(table, shared);
            const FailingFile fault(table, 1);
            int visits = 0;
            bool allMoved = true;
            for (t.GOTOP(); !t.ISEOF() && visits < 100; allMoved = t.SKIP(1) && allMoved) {
                ++visits;
                t.DELETE();
            }
            EXPECT_EQ(visits, 6);
            EXPECT_FALSE(allMoved);
            t.CLOSE();
        }
        EXPECT_EQ(readBytes(table), before);
    }
}

// A unit over two tables whose change of the first fails once (PUTRECORDS
// says false, its records put back) and a caller that goes on to change the
// second: the unit refuses its commit, so the second is not changed alone.
TEST_F(DbfUnitWrite, AUnitWithAFailedChangeOfOneTableDoesNotCommitTheOtherAlone)
{
    const QString other = path(S("other.dbf"));
    ASSERT_TRUE(QFile::copy(table, other));
    const QByteArray otherBefore = readBytes(other);
    bool committed = true;
    QString why;
    {
        DBSERVER a(table, true), b(other, true);
        ASSERT_TRUE(a.USED() && b.USED());
        DBUNIT unit;
        ASSERT_TRUE(unit.BEGIN({{&a, {1, 2}}, {&b, {1, 2}}})) << unit.LASTERROR().toStdString();
        {
            const FailingFile fault(table, 2, FailingFile::ONCE);
            EXPECT_FALSE(a.PUTRECORDS({{1, {{S("NAME"), S("new1")}}}, {2, {{S("NAME"), S("new2")}}}}));
        }
        EXPECT_TRUE(b.PUTRECORDS({{1, {{S("NAME"), S("new1")}}}, {2, {{S("NAME"), S("new2")}}}}));
        committed = unit.COMMIT();
        why = unit.LASTERROR();
        if (!committed) {
            EXPECT_TRUE(unit.ROLLBACK()) << unit.LASTERROR().toStdString();
        }
    }
    EXPECT_FALSE(committed);
    EXPECT_TRUE(why.contains(S("marks.dbf")) && why.contains(S("record 2"))) << why.toStdString();
    EXPECT_EQ(readBytes(table), before);
    EXPECT_EQ(readBytes(other), otherBefore);
    EXPECT_TRUE(journalsIn(dir.path()).isEmpty()) << journalsIn(dir.path()).join(S(" ")).toStdString();
}
