// The scanning helper (cvd_scanhelper): the process of its own in which SANE
// and its backends run for the program (platform/scan/protocol_p.h says what
// it is asked and answers). A backend that hangs, or that leaves the process
// unable to allocate (a thread cancelled inside malloc), holds only this
// process, which the program ends.
#pragma once

namespace cvd::scan {

// Called before each call into a backend that can wait ("sane_get_devices",
// "sane_open", "sane_start", "sane_read", "sane_cancel", "sane_close"),
// with that name. The program's helper passes one that does nothing.
using HelperGate = void (*)(const char* call);

// The helper's whole run: argv[1] is "list" or "scan"; standard input is
// the program's end of the channel. Returns the exit status.
int ScanHelperMain(int argc, char** argv, HelperGate gate);

}  // namespace cvd::scan
