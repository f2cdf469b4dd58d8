// What both test mains do before their tests run (main_core.cpp for modules
// without windows, main_gui.cpp for modules that draw or open windows, which
// adds one QApplication for the whole run). Included by each main alone.
#pragma once

#include "app/services.h"

#include <gtest/gtest.h>
#include <cstdlib>

// Test programs abort on a broken invariant of the table engine (in the
// program the engine refuses the operation instead): no test passes over one.
extern "C" {
bool cvdAbortOnBrokenInvariant = true;
}

namespace testmain {

// After every test (its fixture torn down, its windows gone) every seam of
// the program is back at its default: no test sees what another plugged in.
class ResetServices : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { SERVICES::RESET(); }
};

// The offscreen platform (test discovery runs the test programs too),
// GoogleTest and the reset after every test.
inline void Prepare(int& argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetServices);
}

} // namespace testmain
