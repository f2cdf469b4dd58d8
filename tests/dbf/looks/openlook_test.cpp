// A table whose open file cannot be looked at after it was locked is not
// taken for one replaced under the opening: the opening fails with the
// cause, instead of trying again and calling the table one that "keeps
// being replaced".
#include "dbf/fixture.h"
#include "support/iofaults.h"

using namespace dbftest;

class DbfOpenLook : public DbfTest {};

TEST_F(DbfOpenLook, ALookThatFailsAfterTheLockIsToldWithItsCause)
{
    const QString table = makeMixed(S("op.dbf"), 2);
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        QString status;
        bool used = true;
        {
            const iofaults::FailingLook failing("op.dbf", iofaults::FSTAT, 1, iofaults::MODE::FORGOOD);
            DBSERVER t(table, shared);
            used = t.USED();
            status = t.STATUS();
        }
        EXPECT_FALSE(used);
        EXPECT_FALSE(status.contains(S("keeps being replaced"))) << status.toStdString();
        EXPECT_TRUE(status.contains(eio) && status.contains(table)) << status.toStdString();
        // Once the file answers, it opens as before.
        DBSERVER again(table, shared);
        EXPECT_TRUE(again.USED()) << again.STATUS().toStdString();
    }
}
