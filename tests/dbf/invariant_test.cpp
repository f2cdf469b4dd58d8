// The engine's invariants at its core writes: a table cut short by another
// program under a writer that is appending breaks "the count of records the
// file holds" when the writer comes to count its records. The test programs
// abort there (no test passes over a broken invariant); the program refuses
// the write through its normal error path and leaves the header as it was.
#include "fixture.h"

#include <unistd.h>

using namespace dbftest;

extern "C" bool cvdAbortOnBrokenInvariant;

namespace {

constexpr int kHeader = 32 + 5 * 32 + 1;
constexpr int kRecord = 1 + 25 + 8 + 1 + 8 + 10;

quint32 countOnDisk(const QString& p)
{
    const QByteArray b = readBytes(p);
    return quint32(uchar(b[4])) | (quint32(uchar(b[5])) << 8) | (quint32(uchar(b[6])) << 16)
           | (quint32(uchar(b[7])) << 24);
}

// Appends three records in shared use while the table is cut back to its
// first two records just after the appended ones were written; the result of
// the COMMIT that counts them.
bool appendWhileCut(const QString& p)
{
    DbSetTestHook([p](const char* point) {
        if (std::string(point) == "append:record-written")
            (void)!::truncate(QFile::encodeName(p).constData(), kHeader + 2 * kRecord);
    });
    DBSERVER t(p, true);
    EXPECT_TRUE(t.USED()) << t.STATUS().toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("new"));
    }
    const bool ok = t.COMMIT();
    DbSetTestHook(nullptr);
    t.CLOSE();
    return ok;
}

} // namespace

class DbfInvariant : public DbfTest {};

TEST_F(DbfInvariant, TestProgramsAbortOnABrokenInvariant)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString p = makeMixed(S("t.dbf"), 2);
    ASSERT_TRUE(cvdAbortOnBrokenInvariant);
    EXPECT_DEATH(appendWhileCut(p), "invariant broken: the count of records the file holds");
}

TEST_F(DbfInvariant, TheProgramRefusesTheWriteAndKeepsTheHeader)
{
    const QString p = makeMixed(S("t.dbf"), 2);
    cvdAbortOnBrokenInvariant = false;
    const bool ok = appendWhileCut(p);
    cvdAbortOnBrokenInvariant = true;
    EXPECT_FALSE(ok);
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_EQ(errors().first().GENCODE, 32);
    EXPECT_TRUE(errors().first().DESCRIPTION.contains(S("internal check failed"))) << errors().first().DESCRIPTION.toStdString();
    EXPECT_EQ(countOnDisk(p), 2u);
    DBSERVER t(p, true);
    ASSERT_TRUE(t.USED());
    EXPECT_EQ(t.LASTREC(), 2);
}
