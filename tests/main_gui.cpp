// Test main for modules that draw or open windows: one QApplication on the
// offscreen platform for the whole run (test discovery runs this binary too).
#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

// Test programs abort on a broken invariant of the table engine (in the
// program the engine refuses the operation instead): no test passes over one.
extern "C" {
bool cvdAbortOnBrokenInvariant = true;
}

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
