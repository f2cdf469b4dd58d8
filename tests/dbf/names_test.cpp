// Whose memo file a name is, asked of a disk that fails the question: a
// table that cannot be looked at or opened is never taken for one without
// memo fields, so no copy's memo file replaces another table's.
#include "fixture.h"

#include "support/iofaults.h"

using namespace dbftest;

class DbfNames : public DbfTest {};

TEST_F(DbfNames, ACopyNeverReplacesTheMemoFileOfATableThatCannotBeLookedAt)
{
    for (const unsigned kind : {unsigned(iofaults::LOOK), unsigned(iofaults::OPEN)}) {
        SCOPED_TRACE(kind == iofaults::LOOK ? "look-up" : "open");
        for (const char* f : {"t.dbf", "t.dbt", "t.bak", "src.dbf", "src.dbt"})
            QFile::remove(path(S(f)));
        makeMixed(S("t.dbf"), 3);
        makeMixed(S("src.dbf"), 2);
        const QByteArray memo = readBytes(path(S("t.dbt")));
        errors().clear();
        DBSERVER src(path(S("src.dbf")), true, true);
        ASSERT_TRUE(src.USED());
        bool copied = true;
        {
            const iofaults::FailingLookup fault("t.dbf", kind);
            copied = src.COPYTO(path(S("t.bak")));
        }
        src.CLOSE();
        EXPECT_FALSE(copied);
        EXPECT_EQ(readBytes(path(S("t.dbt"))), memo);
        EXPECT_FALSE(QFileInfo::exists(path(S("t.bak"))));
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors().first().DESCRIPTION.contains(S("t.dbf"))) << errors().first().DESCRIPTION.toStdString();
    }
}
