// The seams as test and fuzz code writes them: a test plugs its stand-in into
// the seam its module declares, e.g.
//     TESTSEAMS::SET(ShellHooks()).CREATEBINGO = ...;
//     TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO&) { return ErrorChoice::Ignore; };
// The test mains put every seam back to its module's default after each test
// (app/services.h, which only the program and the test mains read); a fuzz
// target that plugs something in keeps it for its whole run.
#pragma once

#include "platform/sys/seam.h"

class TESTSEAMS {
public:
    // The value of the seam, to write.
    template <class T>
    static T& SET(SEAM<T>& seam)
    {
        return seam.edit();
    }
    // The seam back to its module's default.
    template <class T>
    static void DEFAULT(SEAM<T>& seam)
    {
        seam.value_ = seam.default_;
    }
    // The module's default of the seam.
    template <class T>
    static const T& DEFAULTOF(SEAM<T>& seam)
    {
        return seam.default_;
    }
    // Every seam back to its module's default.
    static void RESET() { SEAMREGISTRY::resetAll(); }
};
