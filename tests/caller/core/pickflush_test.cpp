// The caller's pick when bcalled.dbf cannot be flushed to the disk: the pick
// is put back and told not written, so the next opening does not find it
// called.
#include "fixture.h"

// The C library's file calls as the fault loop fails them, each asking the
// pick first, are defined in this one source of the test program.
#define IOFAULTS_CALLS
#include "support/iofaultpick.h"

TEST_F(SessionTest, APickWhoseFlushFailsIsPutBackAndToldNotWritten)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(20, 15, 30));
    const iofaults::PICK flush{"flush", "bcalled.dbf", 1};
    {
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        const iofaults::IOFAULTS count(root, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        const SESSIONRESULT r = WritePick(7, 1, when);
        ASSERT_TRUE(r.OK) << r.ERROR.toStdString();
        ASSERT_GT(iofaults::Find(count.log(), flush), 0) << "a clean pick makes no " << iofaults::Describe(flush);
    }
    for (const iofaults::MODE mode : {iofaults::MODE::ONCE, iofaults::MODE::FORGOOD}) {
        SCOPED_TRACE(mode == iofaults::MODE::ONCE ? "once" : "for good");
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        SESSIONRESULT r;
        {
            const iofaults::PICKEDFAULT fail(root, flush, mode, "RTERROR.LOG");
            r = WritePick(7, 1, when);
            ASSERT_TRUE(fail.met()) << fail.told();
        }
        EXPECT_FALSE(r.OK);
        EXPECT_TRUE(r.ERROR.contains(QStringLiteral("cannot flush to the disk"))) << r.ERROR.toStdString();
        if (mode == iofaults::MODE::FORGOOD) {
            EXPECT_TRUE(r.ERROR.contains(QStringLiteral("next opening"))) << r.ERROR.toStdString();
        }
        // Told not written, and not written: the record is uncalled.
        EXPECT_TRUE(UncalledRecords().contains(7)) << r.ERROR.toStdString();
        EXPECT_EQ(ReadSessionRecord(7).CORD, 0);
        EXPECT_FALSE(QFile::exists(root + "bcalled.dbf.cvdunit"));
    }
}
