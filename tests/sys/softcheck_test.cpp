// The program's soft check: an abort in the test programs (their main sets
// the abort hook), an entry in the error log and a false answer in the
// program.
#include "platform/sys/softcheck.h"

#include "platform/sys/error.h"
#include "support/seams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

extern "C" bool cvdAbortOnBrokenInvariant;

namespace {

QString logText(const QString& folder)
{
    QFile f(folder + QStringLiteral("/RTERROR.LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The program's way: the hook off for the time of one check.
bool checkedInTheProgram(int slot)
{
    cvdAbortOnBrokenInvariant = false;
    const bool ok = CVD_CHECK(slot >= 1 && slot <= 42, "a slot number from 1 to 42");
    cvdAbortOnBrokenInvariant = true;
    return ok;
}

} // namespace

TEST(SoftCheck, TestProgramsAbortOnABrokenCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(cvdAbortOnBrokenInvariant);
    const int n = 43;
    EXPECT_DEATH((void)CVD_CHECK(n >= 1 && n <= 42, "a slot number from 1 to 42"),
                 "invariant broken: a slot number from 1 to 42 \\(.*softcheck_test.cpp:[0-9]+\\)");
    // The condition's own text says which bound broke.
    EXPECT_DEATH((void)CVD_CHECK(n >= 1 && n <= 42, "a slot number from 1 to 42"),
                 "\\(n >= 1 && n <= 42 is false at ");
    EXPECT_TRUE(CVD_CHECK(n == 43, "never broken"));
}

TEST(SoftCheck, TheProgramLogsTheBrokenCheckAndGoesOn)
{
    QTemporaryDir dir;
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    EXPECT_TRUE(checkedInTheProgram(7));
    EXPECT_TRUE(logText(dir.path()).isEmpty()) << "a check that holds writes nothing";
    EXPECT_FALSE(checkedInTheProgram(43));
    const QString log = logText(dir.path());
    EXPECT_EQ(log.count(QStringLiteral("DESCRIPTION : internal check failed: a slot number from 1 to 42 (")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(slot >= 1 && slot <= 42 is false at "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("softcheck_test.cpp:"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SUBSYSTEM   : CHECK"))) << log.toStdString();
}
