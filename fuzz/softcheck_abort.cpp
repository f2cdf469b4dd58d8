// Linked into every fuzz target: a broken soft check (platform/sys/softcheck.h,
// the table engine's invariants among them) aborts the target, so the fuzzer
// reports the input that reached it instead of passing over it.
extern "C" {
bool cvdAbortOnBrokenInvariant = true;
}
