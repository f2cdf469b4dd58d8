// COMMIT whose flush to the disk fails: the record it wrote has no journal to
// be put back from, and every reader of the table sees it; the failure says
// that it was written and is not proven on the disk, never that it was not
// written. (A change that must be put back goes through PUTRECORD.)
#include "fixture.h"
#include "support/fieldvalue.h"

#include "support/iofaults.h"

using namespace dbftest;
using iofaults::FailingFile;

TEST_F(DbfTest, ACommitWhoseFlushFailsSaysWhatWasWrittenStands)
{
    ASSERT_TRUE(DBSERVER::CREATE(path(S("plain.dbf")), {{S("NAME"), QLatin1Char('C'), 10, 0}}));
    {
        DBSERVER t(path(S("plain.dbf")), false);
        ASSERT_TRUE(t.APPEND());
        ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("old")));
        ASSERT_TRUE(t.CLOSE());
    }
    DBSERVER t(path(S("plain.dbf")), true);
    ASSERT_TRUE(t.GOTO(1));
    ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("new")));
    {
        const FailingFile failing(path(S("plain.dbf")), FailingFile::FLUSHES);
        ASSERT_TRUE(failing.armed());
        EXPECT_FALSE(t.COMMIT());
    }
    // What the message says of the record is what another opening finds.
    EXPECT_TRUE(t.LASTERROR().contains(S("stands, but is not proven to be on the disk"))) << t.LASTERROR().toStdString();
    DBSERVER other(path(S("plain.dbf")), true, true);
    ASSERT_TRUE(other.GOTO(1));
    EXPECT_EQ(FieldValue(other.FIELDGET(S("NAME"))).toString().trimmed(), S("new"));
}
