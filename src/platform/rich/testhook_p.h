// What the rich text keeps for tests: a count of the layouts FORMATRANGE has
// made (a drawing of a document that is already laid out for the same range,
// rectangle size and resolution makes none). Nothing in the program reads it.
#pragma once

#include <atomic>

namespace cvd::rich {

extern std::atomic<int> layoutsMade;
// The characters handed to those layouts, all told.
extern std::atomic<long long> charactersLaidOut;

} // namespace cvd::rich
