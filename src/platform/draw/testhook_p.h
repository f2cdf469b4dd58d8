// The one seam the picture composition keeps for tests, a seam like the
// program's others (SEAM<T>, platform/sys/seam.h; reset after each test by
// the test mains): asked before each composition of a blended picture makes
// its image, true has the composition fail as if there were no memory for
// it; never by default. Nothing in the program plugs one in: the helper that
// does is test code (tests/support/drawhook.h), written through
// support/seams.h.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

namespace cvd::draw {

using CompositionFailsFn = bool (*)();
SEAM<SeamHook<CompositionFailsFn>>& CompositionFails();

} // namespace cvd::draw
