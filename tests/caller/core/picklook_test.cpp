// The caller's pick when a look at bcalled.dbf fails: the table is not
// called missing, and a pick is either recorded or told not recorded with
// the cause.
#include "fixture.h"

#include "support/iofaults.h"

TEST_F(SessionTest, APickWhoseTableCannotBeLookedAtIsNotCalledMissing)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(20, 15, 30));
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    // The looks at the table before it is first opened.
    std::vector<int> looks;
    {
        const iofaults::IOFAULTS count(root, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        ASSERT_TRUE(WritePick(7, 1, when).OK);
        const std::vector<iofaults::CALL> calls = count.log();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (!QString::fromStdString(calls[i].PATH).endsWith(QStringLiteral("/bcalled.dbf")))
                continue;
            if (calls[i].KIND == "open")
                break;
            if (calls[i].KIND == "stat")
                looks.push_back(int(i) + 1);
        }
    }
    ASSERT_FALSE(looks.empty());
    int refused = 0;
    for (const int lookAt : looks) {
        SCOPED_TRACE(lookAt);
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        SESSIONRESULT r;
        {
            const iofaults::IOFAULTS fail(root, lookAt, iofaults::MODE::ONCE, "RTERROR.LOG");
            r = WritePick(7, 1, when);
            ASSERT_EQ(fail.call(lookAt).rfind("stat ", 0), 0u) << fail.call(lookAt);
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
        EXPECT_TRUE(UncalledRecords().contains(7));
        EXPECT_EQ(ReadSessionRecord(7).CORD, 0);
    }
    EXPECT_GT(refused, 0) << "no failed look kept the pick from being written";
}
