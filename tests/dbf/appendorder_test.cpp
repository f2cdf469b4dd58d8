// A change that appends to several tables takes their append locks in one
// order for every writer: by the files' numbers, asked of the open files.
// A number that cannot be asked has no place in that order: the change
// takes no lock, writes nothing and tells the file and the cause; it never
// goes on with a number it did not get.
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>

using namespace dbftest;

class DbfAppendOrder : public DbfTest {};

TEST_F(DbfAppendOrder, AFileNumberThatCannotBeAskedRefusesTheChange)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString a = makeMixed(S("a.dbf"), 2), b = makeMixed(S("b.dbf"), 2);
    // Every look at b.dbf's open file a beginning change makes, failed in
    // turn (counted in a clean run first).
    int looks = 0;
    {
        DBSERVER ta(a, true), tb(b, true);
        const iofaults::FailingLook count("b.dbf", iofaults::FSTAT, 1000000);
        DBUNIT unit;
        ASSERT_TRUE(unit.BEGIN({{&ta, {}}, {&tb, {}}})) << unit.LASTERROR().toStdString();
        looks = count.counted();
        unit.ROLLBACK();
    }
    ASSERT_GT(looks, 0);
    for (int nth = 1; nth <= looks; ++nth) {
        SCOPED_TRACE(nth);
        const QByteArray beforeA = readBytes(a), beforeB = readBytes(b);
        DBSERVER ta(a, true), tb(b, true);
        bool begun = false;
        int failed = 0;
        QString told;
        {
            const iofaults::FailingLook fault("b.dbf", iofaults::FSTAT, nth);
            DBUNIT unit;
            begun = unit.BEGIN({{&ta, {}}, {&tb, {}}});
            failed = fault.failed();
            told = unit.LASTERROR();
            if (begun)
                unit.ROLLBACK();
        }
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(begun) << "a look that failed was passed by";
        EXPECT_TRUE(told.contains(S("b.dbf")) && told.contains(eio)) << told.toStdString();
        ta.CLOSE();
        tb.CLOSE();
        EXPECT_EQ(readBytes(a), beforeA);
        EXPECT_EQ(readBytes(b), beforeB);
    }
}
