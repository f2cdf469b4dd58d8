// The picture composition's test hook: FailCompositionsForTests(count) has
// the next `count` compositions of blended pictures fail as if there were no
// memory for their images (0: none fail), until the end of the test. The
// program keeps only a seam (platform/draw/testhook_p.h), put back after each
// test; the count lives here.
#pragma once

#include "platform/draw/testhook_p.h"
#include "support/seams.h"

#include <algorithm>
#include <atomic>

namespace drawhook {

inline std::atomic<int>& toFail()
{
    static std::atomic<int> count{0};
    return count;
}

inline bool failOne()
{
    int n = toFail().load();
    while (n > 0 && !toFail().compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

} // namespace drawhook

inline void FailCompositionsForTests(int count)
{
    drawhook::toFail().store(std::max(0, count));
    TESTSEAMS::SET(cvd::draw::CompositionFails()) = &drawhook::failOne;
}
