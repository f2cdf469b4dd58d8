// The picture composition's test hook: FailCompositionsForTests(count) has
// the next `count` compositions of blended pictures fail as if there were no
// memory for their images (0: none fail). The program keeps only the count
// (platform/draw/testhook_p.h); setting it is test code.
#pragma once

#include "platform/draw/testhook_p.h"

#include <algorithm>

inline void FailCompositionsForTests(int count)
{
    cvd::draw::compositionsToFail.store(std::max(0, count));
}
