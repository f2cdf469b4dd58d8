// Whether a table may be written decides how it is opened: read and write
// with the lock asked for, or read only. A look that cannot tell (the
// question of the file's rights failing, as on a share that fails the call)
// is no answer: the opening is refused with the file and the cause. It is
// never taken for "read only", which would open an exclusive table with a
// lock another workstation's opening passes.
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>

using namespace dbftest;

class DbfOpenWritable : public DbfTest {};

TEST_F(DbfOpenWritable, ALookThatCannotTellNeverOpensATableWithAWeakerLock)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString table = makeMixed(S("t.dbf"), 2);
    const QString folder = QFileInfo(table).absolutePath();
    // The looks at t.dbf (stat, lstat, access) an exclusive opening makes,
    // counted in a clean opening, then failed in turn. (No folder listing is
    // kept from one opening to the next, so each makes the same looks
    // however fast the machine.)
    iofaults::UnsettledUnder(folder);
    int looks = 0;
    {
        const iofaults::IOFAULTS count(folder, 0, iofaults::MODE::ONCE);
        DBSERVER t(table, false, true);
        ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
        for (const iofaults::CALL& c : count.log())
            if (c.KIND == "stat" && c.PATH.size() >= 6 && c.PATH.compare(c.PATH.size() - 6, 6, "/t.dbf") == 0)
                ++looks;
        t.CLOSE();
    }
    ASSERT_GT(looks, 0);
    for (int nth = 1; nth <= looks; ++nth) {
        SCOPED_TRACE(nth);
        bool opened = false;
        QString status;
        std::optional<DBSERVER> t;
        {
            iofaults::IOFAULTS fault(folder, 0, iofaults::MODE::ONCE);
            fault.picking("stat", "t.dbf", nth);
            t.emplace(table, false, true);
            opened = t->USED();
            status = t->STATUS();
            EXPECT_GT(fault.picked(), 0);
        }
        if (opened) {
            // Opened exclusive: another opening is kept out.
            DBSERVER other(table, true, true);
            EXPECT_FALSE(other.USED()) << "an exclusive table was opened with a lock another opening passes";
            other.CLOSE();
        } else {
            EXPECT_TRUE(status.contains(S("t.dbf")) && status.contains(eio)) << status.toStdString();
        }
        t->CLOSE();
    }
}
