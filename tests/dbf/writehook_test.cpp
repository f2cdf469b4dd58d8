// The engine's write points call its seam and nothing else: what a test
// plugs into the seam is called at each point, and after the reset the test
// mains make after every test nothing of the test's is called any more.
#include "fixture.h"

#include "platform/dbf/testhook_p.h"

#include <QStringList>

namespace {

QStringList& pointsSeen()
{
    static QStringList points;
    return points;
}

void recordPoint(const char* point)
{
    pointsSeen() << QString::fromLatin1(point);
}

// Appends one record to the table at p and commits it.
void appendOne(const QString& p)
{
    DBSERVER t(p, true);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    ASSERT_TRUE(t.APPEND());
    t.FIELDPUT(QStringLiteral("NAME"), QStringLiteral("new"));
    EXPECT_TRUE(t.COMMIT());
    t.CLOSE();
}

} // namespace

// No DbfTest here: its set-up goes through the support's DbSetTestHook, and
// this test plugs the engine's seam itself, as any writer of seams may.
TEST(DbfWriteHook, ThePointsCallTheSeamPluggedInAndNothingAfterTheReset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDataFolder(dir.path());
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    const QString p = dir.filePath(QStringLiteral("t.dbf"));
    QString err;
    ASSERT_TRUE(DBSERVER::CREATE(p, {{QStringLiteral("NAME"), QLatin1Char('C'), 10, 0}}, &err)) << err.toStdString();

    pointsSeen().clear();
    TESTSEAMS::SET(cvd::dbfcore::DbWriteHook()) = &recordPoint;
    appendOne(p);
    EXPECT_TRUE(pointsSeen().contains(QStringLiteral("append:record-written"))) << pointsSeen().join(' ').toStdString();

    TESTSEAMS::RESET();
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    pointsSeen().clear();
    appendOne(p);
    EXPECT_TRUE(pointsSeen().isEmpty()) << pointsSeen().join(' ').toStdString();
    DBCLOSEALL();
}
