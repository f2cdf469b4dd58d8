// The scanner's test hooks: ScanTesting::HoldDeviceListing(true) has the
// scanner's worker wait before it asks SANE for the device list, until
// HoldDeviceListing(false); a test sees a window open before the answer
// comes. The program keeps only a seam before the listing
// (platform/scan/testhook_p.h), put back after each test; the gate lives here.
// ScanTesting::UseProgramsHelper() has the scanner start the scanning helper
// built beside the program (a test program's own folder has none), until
// the seams are put back after the test.
#pragma once

#include "platform/scan/testhook_p.h"
#include "support/seams.h"

#include <condition_variable>
#include <mutex>

namespace scanhook {

struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
};

// Never destroyed: a worker may still wait in it as the program ends.
inline Gate& gate()
{
    static Gate* const g = new Gate;
    return *g;
}

inline void waitWhileHeld()
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    g.changed.wait(lock, [&g] { return !g.held; });
}

} // namespace scanhook

namespace ScanTesting {
inline void UseProgramsHelper()
{
    TESTSEAMS::SET(cvd::scan::ScanHelperPath()) = QStringLiteral(CVD_BINARY_DIR "/src/app/cvd_scanhelper");
}

// While held, the device list is not asked for (the worker waits).
inline void HoldDeviceListing(bool hold)
{
    scanhook::Gate& g = scanhook::gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.held = hold;
        g.changed.notify_all();
    }
    TESTSEAMS::SET(cvd::scan::ScanListingGate()) = &scanhook::waitWhileHeld;
}
} // namespace ScanTesting
