// Whether another workstation holds the table that a COPY or a CREATE would
// replace is asked of the table's own locks. A table that cannot be opened
// to ask cannot tell: nothing is written over it, and the refusal names the
// file and the cause. It is never taken for a table nobody holds.
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>

using namespace dbftest;

class DbfInUse : public DbfTest {};

TEST_F(DbfInUse, ACopyOrCreateOntoATableWhoseUseCannotBeToldWritesNothing)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "COPY" : "CREATE");
        QFile::remove(path(S("c.dbf")));
        QFile::remove(path(S("c.dbt")));
        const QString source = makeMixed(S("s.dbf"), 2);
        const QString target = makeMixed(S("c.dbf"), 1);
        const QByteArray before = readBytes(target);
        DBSERVER src(source, true);
        ASSERT_TRUE(src.USED()) << src.STATUS().toStdString();
        errors().clear();
        bool done = true;
        QString why;
        int failed = 0;
        {
            // The first open of the target (the one that asks for its users) fails.
            const iofaults::FailingLookup fault("c.dbf", iofaults::OPEN, 1);
            done = copy ? src.COPYTO(target) : DBSERVER::CREATE(target, mixedStructure(), &why);
            failed = fault.failed();
        }
        src.CLOSE();
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(done);
        EXPECT_EQ(readBytes(target), before);
        if (copy) {
            ASSERT_EQ(errors().size(), 1);
            why = errors().first().DESCRIPTION;
        }
        EXPECT_TRUE(why.contains(target) && why.contains(eio)) << why.toStdString();
    }
}
