// The seams the scanner keeps for tests: plain function pointers, none by
// default. Nothing in the program installs one: the gates are test code
// (tests/support/scanhook.h, tests/scan).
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

namespace cvd::scan {

using ListingGateFn = void (*)();
void setListingGate(ListingGateFn fn);

using BackendGateFn = void (*)(const char* call);
void setBackendGate(BackendGateFn fn);

// How many scans still have a thread inside SANE: an acquisition that ended
// without its device letting go leaves one until the backend comes back.
int scansInsideSane();

} // namespace cvd::scan
