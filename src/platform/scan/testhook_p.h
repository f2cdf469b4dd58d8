// The seams the scanner keeps for tests, seams like the program's others
// (SEAM<T>, platform/sys/seam.h; reset after each test by the test mains):
// gates that do nothing by default, the scanning helper the scanner starts,
// how long an acquisition waits for a device to stop (3 s by default; a test
// whose device never stops shortens it) and how long the device list is
// waited for. Nothing in the program plugs one in: the gates are test code
// (tests/support/scanhook.h), written through support/seams.h. Each holds a
// plain function pointer (SeamHook), since a worker calls it while a test's
// end puts it back.
//
// The listing gate is called on the worker before it asks SANE (through a
// helper) for the device list; a test's gate may wait there, so that it sees
// a window open before the list comes. The request gate is called on a
// scan's thread with its helper's process id, once the helper is started and
// before the scan's request is sent to it; a test's gate may wait there for
// the helper to end first.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

#include <QString>

#include <sys/types.h>

namespace cvd::scan {

using ListingGateFn = void (*)();
SEAM<SeamHook<ListingGateFn>>& ScanListingGate();

using RequestGateFn = void (*)(pid_t helper);
SEAM<SeamHook<RequestGateFn>>& ScanRequestGate();

// The scanning helper's file: empty (the default) for cvd_scanhelper in the
// program's own folder. The tests point it at the helper they built (one
// with a gate before each backend call: tests/scan/helper).
SEAM<QString>& ScanHelperPath();

// How long an acquisition waits for a device to stop after a cancel, or to
// let go once its pictures are in, in milliseconds, before it ends the
// helper: read once as the acquisition starts.
SEAM<int>& ScanStopWaitMs();

// How long the device list is waited for, in milliseconds, from the start
// of its helper, before the search is given up ("no scanner answered") and
// the helper ended: read as the listing is asked for (30 s by default; a
// test whose backend never answers shortens it).
SEAM<int>& ScanListWaitMs();

// How many scans still have a helper running (started and not yet ended
// and reaped).
int scanHelpersRunning();
// How many listings still have a helper running.
int listingHelpersRunning();

} // namespace cvd::scan
