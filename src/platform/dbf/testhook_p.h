// The one seam the table engine keeps for tests of its writes, a seam like
// the program's others (SEAM<T>, platform/sys/seam.h; reset after each test
// by the test mains): called at named points of the writes so that a crash
// test can stop a writer there; nothing by default. Nothing in the program
// plugs one in: the points, and the helper that lets a test plug in any
// callable, are test code (tests/support/dbhook.h), written through
// support/seams.h.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

namespace cvd::dbfcore {

using TestHookFn = void (*)(const char* point);

inline SEAM<SeamHook<TestHookFn>>& DbWriteHook()
{
    static SEAM<SeamHook<TestHookFn>> seam("DbWriteHook", +[](const char*) {});
    return seam;
}

// The engine's own end of the seam: the function its points call
// (testHook() in dbfcore.h), none until the test support routes it to the
// seam (support/dbhook.h).
void setTestHook(TestHookFn fn);

} // namespace cvd::dbfcore
