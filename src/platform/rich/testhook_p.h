// The seam the rich text keeps for tests, a seam like the program's others
// (SEAM<T>, platform/sys/seam.h; reset after each test by the test mains):
// told of the layout work FORMATRANGE does, once for each layout it makes
// (layouts 1) and with the characters handed to each layout it tries
// (characters). A drawing of a document that is already laid out for the
// same range, rectangle size and resolution makes none. Nothing by default;
// nothing in the program plugs one in: the counter is test code
// (tests/support/richhook.h), written through support/seams.h.
#pragma once

#include "platform/sys/seam.h"
#include "platform/sys/seamhook.h"

namespace cvd::rich {

using LayoutWorkFn = void (*)(int layouts, long long characters);
SEAM<SeamHook<LayoutWorkFn>>& RichLayoutWork();

} // namespace cvd::rich
