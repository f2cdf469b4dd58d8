// A unit that appended records, killed before its commit, rolled back by an
// opening whose look at the table's length fails: the length is never taken
// for one that needs no cut. Whichever look fails, the opening either rolls
// the table back to its very bytes before the change or refuses and keeps
// the journal for the next opening, which does; a failure is told.
#include "dbf/fixture.h"
#include "support/iofaults.h"

using namespace dbftest;

class DbfRollbackLook : public DbfTest {};

TEST_F(DbfRollbackLook, AnAppendIsCutOffWhateverLookAtTheLengthFails)
{
    const QString table = path(S("ap.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(table, {{S("NAME"), QLatin1Char('C'), 20, 0}}));
    {
        DBSERVER t(table, false);
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(t.APPEND());
            ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("name%1").arg(i)));
        }
        ASSERT_TRUE(t.COMMIT());
    }
    const QByteArray before = readBytes(table);
    const auto killedAppend = [&] {
        ASSERT_TRUE(writeBytes(table, before));
        const pid_t pid = startChild([&]() {
            killAt("unit:data-synced");
            DBSERVER t(table, true);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {1}}}))
                return 1;
            if (!t.PUTRECORDS({{1, {{S("NAME"), S("changed")}}}}))
                return 2;
            for (int i = 0; i < 4; ++i)
                if (!t.APPEND() || !t.FIELDPUT(S("NAME"), S("added")))
                    return 3;
            return unit.COMMIT() ? 0 : 4;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        ASSERT_GT(readBytes(table).size(), before.size());
    };
    // The looks at the table's length of a sound opening after the kill.
    int looks = 0;
    {
        killedAppend();
        const iofaults::FailingLook count("ap.dbf", iofaults::FSTAT, 1000000);
        DBSERVER t(table, true);
        ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
        looks = count.counted();
    }
    ASSERT_EQ(readBytes(table), before);
    ASSERT_GT(looks, 0);
    for (int nth = 1; nth <= looks; ++nth) {
        SCOPED_TRACE("fstat #" + std::to_string(nth) + " fails");
        killedAppend();
        errors().clear();
        bool opened = false;
        {
            const iofaults::FailingLook failing("ap.dbf", iofaults::FSTAT, nth);
            DBSERVER t(table, true);
            opened = t.USED();
        }
        if (QFileInfo(path(S("ap.dbf.cvdunit"))).size() > 0) {
            // Refused and kept: told, and the next opening rolls back.
            EXPECT_FALSE(errors().isEmpty());
            DBSERVER again(table, true);
            EXPECT_TRUE(again.USED()) << again.STATUS().toStdString();
        } else if (!opened) {
            // Rolled back, then an opening that failed on the look: told.
            EXPECT_FALSE(errors().isEmpty());
        }
        EXPECT_EQ(readBytes(table), before) << "the appended records were left behind the old ones";
    }
}
