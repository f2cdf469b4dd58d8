// The seams the table engine keeps for its tests, seams like the program's
// others (SEAM<T>, platform/sys/seam.h; reset after each test by the test
// mains): a hook called at named points of the writes so that a crash test
// can stop a writer there (nothing by default), and a bound on how long a
// wait for a lock held elsewhere lasts. Nothing in the program plugs either
// in: the engine's points call the seam (writePoint, dbfcore.h) and nothing
// else; the helper that lets a test plug in any callable is test code
// (tests/support/dbhook.h), written through support/seams.h.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

#include <limits>

namespace cvd::dbfcore {

using WritePointFn = void (*)(const char* point);

inline SEAM<SeamHook<WritePointFn>>& DbWriteHook()
{
    static SEAM<SeamHook<WritePointFn>> seam("DbWriteHook", +[](const char*) {});
    return seam;
}

// The longest a wait for a lock another holder keeps lasts, in milliseconds,
// whatever its caller allows (the engine's waits allow 10 s): no bound of
// its own by default. A test whose holder never lets go lowers it, so that
// it sees the engine give up without waiting the 10 s out.
inline SEAM<int>& LockWaitBoundMs()
{
    static SEAM<int> seam("LockWaitBoundMs", std::numeric_limits<int>::max());
    return seam;
}

} // namespace cvd::dbfcore
