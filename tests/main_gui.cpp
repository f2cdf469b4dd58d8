// Test main for modules that draw or open windows: one QApplication on the
// offscreen platform for the whole run (test discovery runs this binary too).
#include "app/services.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

// Test programs abort on a broken invariant of the table engine (in the
// program the engine refuses the operation instead): no test passes over one.
extern "C" {
bool cvdAbortOnBrokenInvariant = true;
}

namespace {

// After every test (its fixture torn down, its windows gone) every seam of
// the program is back at its default: no test sees what another plugged in.
class ResetServices : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { SERVICES::RESET(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetServices);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
