// The one seam the scanner keeps for tests: a plain function pointer, none by
// default, that the worker calls before it asks SANE for the device list; a
// test's gate may wait there, so that it sees a window open before the list
// comes. Nothing in the program installs one: the gate and the helper that
// holds and releases it are test code (tests/support/scanhook.h).
#pragma once

namespace cvd::scan {

using ListingGateFn = void (*)();
void setListingGate(ListingGateFn fn);

} // namespace cvd::scan
