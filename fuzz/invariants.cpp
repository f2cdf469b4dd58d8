// Linked into every fuzz target: a broken invariant of the table engine
// aborts the run, as in the test programs, so the fuzzer reports the input
// that led there (the program itself refuses the write and goes on).
extern "C" {
bool cvdAbortOnBrokenInvariant = true;
}
