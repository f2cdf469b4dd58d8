// The one seam the table engine keeps for tests of its writes: a plain
// function pointer, none by default, called at named points of the writes
// (testHook() in dbfcore.h) so that a crash test can stop a writer there.
// Nothing in the program installs one: the points, and the helper that lets
// a test install any callable, are test code (tests/support/dbhook.h).
#pragma once

namespace cvd::dbfcore {

using TestHookFn = void (*)(const char* point);
void setTestHook(TestHookFn fn);

} // namespace cvd::dbfcore
