// Test main for modules without windows.
#include <gtest/gtest.h>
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
    return RUN_ALL_TESTS();
}
