// A form past the run's count is a broken soft check of the print run: the
// test programs abort on it (the program logs it and stops the job).
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printrun.h"
#include "support/scripted.h"

namespace {

class PrintRunCheckTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

} // namespace

TEST_F(PrintRunCheckTest, AFormPastTheRunsCountIsABrokenCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int left : {0, -1, 3}) {
        SCOPED_TRACE(left);
        TESTLAYOUT layout;
        layout.AddNumber(1, QRect(0, 0, 192, 192));
        layout.PRINTSTATE().NCARDS = 2;
        layout.PRINTSTATE().NLEFT = left;
        auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(8.5, 11));
        BIPRINTER job(QStringLiteral("past the count"), dev.get(), layout, 1.0, 0, 0, false);
        EXPECT_DEATH(job.PRINTEREXPOSE(), "invariant broken: a form within the run's count");
    }
}
