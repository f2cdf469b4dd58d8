// A reader of a shared table reads the record count again where it matters
// (another workstation may have appended): the count, the last record, a
// record past the count it knew, the end reached, a hold of the appends.
// A count that cannot be read is never taken for the count this object saw
// last: the read is refused and told once, with the file and the cause.
#include "fixture.h"

#include "platform/dbf/testhook_p.h"
#include "support/iofaults.h"

#include <cstring>
#include <functional>

using namespace dbftest;

class DbfCountUnread : public DbfTest {};

TEST_F(DbfCountUnread, AReadWhoseCountCannotBeReadIsRefusedAndTold)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    // An append lock left held by a refused hold would keep the other
    // workstation's append waiting: its wait is cut short.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    struct CASE {
        const char* WHAT;
        int ROWS;   // the records this object has seen
        // Before the count fails (the object's own reads, with the count it knows).
        std::function<void(DBSERVER&)> BEFORE;
        // The read; true when it answered as if the count had been read.
        std::function<bool(DBSERVER&)> READ;
    };
    const CASE cases[] = {
        {"RECCOUNT", 2, [](DBSERVER&) {}, [](DBSERVER& t) { return t.RECCOUNT() >= 0; }},
        {"GOBOTTOM", 2, [](DBSERVER&) {}, [](DBSERVER& t) { return t.GOBOTTOM() || !t.ISEOF(); }},
        // The first record in record order needs no count, unless none is known.
        {"GOTOP of a table seen empty", 0, [](DBSERVER&) {}, [](DBSERVER& t) { return t.GOTOP() || !t.ISEOF(); }},
        {"HOLDAPPENDS", 2, [](DBSERVER&) {}, [](DBSERVER& t) { return t.HOLDAPPENDS(); }},
        {"GOTO past the count known", 2, [](DBSERVER&) {}, [](DBSERVER& t) { return t.GOTO(3); }},
        {"SKIP past the last record known", 2, [](DBSERVER& t) { ASSERT_TRUE(t.GOTO(2)); },
         [](DBSERVER& t) { return t.SKIP(); }},
        {"SKIP at the end", 2, [](DBSERVER& t) { ASSERT_TRUE(t.GOTO(2)); t.SKIP(); ASSERT_TRUE(t.ISEOF()); },
         [](DBSERVER& t) { return t.SKIP(); }},
        {"SKIP back from the end", 2, [](DBSERVER& t) { ASSERT_TRUE(t.GOTO(2)); t.SKIP(); ASSERT_TRUE(t.ISEOF()); },
         [](DBSERVER& t) { return t.SKIP(-1); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        QFile::remove(path(S("t.dbf")));
        QFile::remove(path(S("t.dbt")));
        const QString table = makeMixed(S("t.dbf"), c.ROWS);
        // This workstation has the table open and has seen its records.
        DBSERVER mine(table, true);
        ASSERT_TRUE(mine.USED()) << mine.STATUS().toStdString();
        ASSERT_EQ(mine.RECCOUNT(), c.ROWS);
        c.BEFORE(mine);
        // Another workstation appends a record meanwhile.
        {
            DBSERVER other(table, true);
            ASSERT_TRUE(other.APPEND());
            ASSERT_TRUE(other.FIELDPUT(S("NAME"), S("theirs")));
            ASSERT_TRUE(other.COMMIT());
        }
        errors().clear();
        bool answered = true;
        int failedReads = 0;
        {
            // The read of the header's record count fails (EIO).
            const iofaults::FailingRead failing("t.dbf", 4, 4);
            answered = c.READ(mine);
            failedReads = failing.failed();
        }
        EXPECT_GE(failedReads, 1);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(mine.LASTERROR().contains(table) && mine.LASTERROR().contains(eio))
            << mine.LASTERROR().toStdString();
        // Told once, naming the file and the cause.
        int told = 0;
        for (const ERRORINFO& e : errors())
            told += e.DESCRIPTION.contains(table) && e.DESCRIPTION.contains(eio) ? 1 : 0;
        EXPECT_EQ(told, 1);
        // Nothing is held: the other workstation appends, and once the count
        // reads again this object finds every record.
        {
            DBSERVER other(table, true);
            EXPECT_TRUE(other.APPEND()) << other.LASTERROR().toStdString();
            EXPECT_TRUE(other.COMMIT());
        }
        EXPECT_EQ(mine.RECCOUNT(), c.ROWS + 2);
        EXPECT_TRUE(mine.GOBOTTOM());
        EXPECT_EQ(mine.RECNO(), c.ROWS + 2);
        mine.CLOSE();
    }
}
