// A table or memo file whose size cannot be read when it is opened is not
// called "too short (-1 bytes)": the opening fails, told with the file and
// the cause.
#include "dbf/fixture.h"
#include "support/iofaults.h"

#include <cstring>

using namespace dbftest;

class DbfSizeLook : public DbfTest {};

TEST_F(DbfSizeLook, ASizeThatCannotBeReadIsToldWithItsCause)
{
    const QString table = makeMixed(S("op.dbf"), 2);
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    struct CASE {
        const char* WHAT;
        const char* FILE;
        int NTH;   // the look at the open file that fails
    };
    // The opening looks at the open table once to see that it is the file
    // of its name, then reads its size; the memo file's first look is its size.
    for (const CASE c : {CASE{"the table's size", "op.dbf", 2}, CASE{"the memo file's size", "op.dbt", 1}}) {
        for (const bool shared : {true, false}) {
            SCOPED_TRACE(std::string(c.WHAT) + (shared ? ", shared" : ", exclusive"));
            errors().clear();
            QString status;
            bool used = true;
            int failed = 0;
            {
                const iofaults::FailingLook failing(c.FILE, iofaults::FSTAT, c.NTH);
                DBSERVER t(table, shared);
                used = t.USED();
                status = t.STATUS();
                failed = failing.failed();
            }
            EXPECT_EQ(failed, 1);
            EXPECT_FALSE(used);
            EXPECT_FALSE(status.contains(S("too short"))) << status.toStdString();
            EXPECT_TRUE(status.contains(path(S(c.FILE))) && status.contains(eio)) << status.toStdString();
            EXPECT_EQ(errors().size(), 1);
            EXPECT_EQ(errors().value(0).DESCRIPTION, status);
            DBSERVER again(table, shared);
            EXPECT_TRUE(again.USED()) << again.STATUS().toStdString();
        }
    }
}
