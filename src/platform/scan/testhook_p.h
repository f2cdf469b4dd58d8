// The seams the scanner keeps for tests, seams like the program's others
// (SEAM<T>, platform/sys/seam.h; reset after each test by the test mains):
// gates that do nothing by default, and how long an acquisition waits for a
// device to stop (3 s by default; a test whose device never stops shortens
// it). Nothing in the program plugs one in: the gates are test code
// (tests/support/scanhook.h, tests/scan), written through support/seams.h.
// They hold plain function pointers (SeamHook), since a scan's threads call
// them while a test's end puts them back.
//
// The listing gate is called on the worker before it asks SANE for the
// device list; a test's gate may wait there, so that it sees a window open
// before the list comes.
//
// The backend gate is called by a scan's threads just before each call into
// the device's backend that can wait ("sane_open", "sane_start",
// "sane_read", "sane_cancel", "sane_close"), with that name; a gate that
// does not return stands for a backend that hangs in that call.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

namespace cvd::scan {

using ListingGateFn = void (*)();
SEAM<SeamHook<ListingGateFn>>& ScanListingGate();

using BackendGateFn = void (*)(const char* call);
SEAM<SeamHook<BackendGateFn>>& ScanBackendGate();

// How long an acquisition waits for a device to stop after a cancel, or to
// let go once its pictures are in, in milliseconds: read once as the
// acquisition starts.
SEAM<int>& ScanStopWaitMs();

// How many scans still have a thread inside SANE: an acquisition that ended
// without its device letting go leaves one until the backend comes back.
int scansInsideSane();

} // namespace cvd::scan
