// A hold on a window's object, for code that runs a nested message loop on it.
#pragma once

#include "platform/gui/gui.h"

// Keeps a window's object from being freed while the hold lives: for the
// code that runs a nested message loop on the window (a scan), during which
// the user may close it. The window may still be destroyed meanwhile (its
// screen ends, WEAK<T> is empty); a holder that ends it then, or a window
// that would free itself, is freed only once the last hold has gone, when
// the message loop next has control. A window ended while held leaves its
// owner's lists at once, so an owner freed meanwhile never reaches it.
class WINDOWHOLD {
public:
    explicit WINDOWHOLD(WINDOW* w);
    ~WINDOWHOLD();
    WINDOWHOLD(const WINDOWHOLD&) = delete;
    WINDOWHOLD& operator=(const WINDOWHOLD&) = delete;
private:
    GuiLifetime::Ref ref_;
};
