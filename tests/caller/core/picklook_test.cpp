// The caller's pick when a look at bcalled.dbf fails: the table is not
// called missing, and a pick is either recorded or told not recorded with
// the cause.
#include "fixture.h"

#include "support/iofaults.h"

TEST_F(SessionTest, APickWhoseTableCannotBeLookedAtIsNotCalledMissing)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(20, 15, 30));
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    // The looks at the table before it is first opened: the first `looks`
    // stats of bcalled.dbf. (No folder listing is kept from one run to the
    // next, so each run makes the same looks however fast the machine.)
    iofaults::UnsettledUnder(root);
    int looks = 0;
    {
        const iofaults::IOFAULTS count(root, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        ASSERT_TRUE(WritePick(7, 1, when).OK);
        for (const iofaults::CALL& c : count.log()) {
            if (!iofaults::NamesFile(c.PATH, "bcalled.dbf"))
                continue;
            if (c.KIND == "open")
                break;
            if (c.KIND == "stat")
                ++looks;
        }
    }
    ASSERT_GT(looks, 0);
    int refused = 0;
    for (int nth = 1; nth <= looks; ++nth) {
        const iofaults::PICK look{"stat", "bcalled.dbf", nth};
        SCOPED_TRACE(iofaults::Describe(look));
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        SESSIONRESULT r;
        {
            const iofaults::PICKEDFAULT fail(root, look, iofaults::MODE::ONCE, "RTERROR.LOG");
            r = WritePick(7, 1, when);
            ASSERT_TRUE(fail.met()) << fail.told();
        }
        EXPECT_FALSE(r.ERROR.contains(QStringLiteral("missing"))) << r.ERROR.toStdString();
        if (r.OK) {
            EXPECT_EQ(ReadSessionRecord(7).CORD, 1);
            continue;
        }
        ++refused;
        EXPECT_TRUE(r.ERROR.contains(QStringLiteral("bcalled.dbf"))) << r.ERROR.toStdString();
        EXPECT_TRUE(r.ERROR.contains(QStringLiteral("Input/output error"))) << r.ERROR.toStdString();
        EXPECT_TRUE(r.ERROR.contains(QStringLiteral("not recorded"))) << r.ERROR.toStdString();
        EXPECT_TRUE(Uncalled().contains(7));
        EXPECT_EQ(ReadSessionRecord(7).CORD, 0);
    }
    EXPECT_GT(refused, 0) << "no failed look kept the pick from being written";
}
