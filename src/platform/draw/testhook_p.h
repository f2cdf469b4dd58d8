// The one seam the picture composition keeps for tests: a count of the
// compositions still to fail, none by default. While it is above zero, each
// composition of a blended picture takes one off and fails as if there were
// no memory for its image. Nothing in the program sets it: the helper that
// does is test code (tests/support/drawhook.h).
#pragma once

#include <atomic>

namespace cvd::draw {

extern std::atomic<int> compositionsToFail;

} // namespace cvd::draw
