// The rich text's layout work as tests count it: CountRichLayoutWork() has
// the layouts FORMATRANGE makes, and the characters handed to them, counted
// from then to the end of the test. The program keeps only a seam
// (platform/rich/testhook_p.h), put back after each test; the counts live
// here.
#pragma once

#include "platform/rich/testhook_p.h"
#include "support/seams.h"

#include <atomic>

namespace richhook {

inline std::atomic<int> layouts{0};
inline std::atomic<long long> characters{0};

inline void count(int made, long long laidOut)
{
    layouts += made;
    characters += laidOut;
}

} // namespace richhook

inline void CountRichLayoutWork()
{
    TESTSEAMS::SET(cvd::rich::RichLayoutWork()) = &richhook::count;
}
