// The application object: START runs the program from the data folder to the
// end of the message loop; INITIALIZE shows the start-up picture.
#pragma once

#include "platform/gui/gui.h"

class STANDARDSHELLWINDOW;

class CALLOVERDYNEAPP : public APP {
public:
    // The program reads no command-line arguments: Qt is given none either.
    CALLOVERDYNEAPP();
    ~CALLOVERDYNEAPP() override;

    // Data folder = the current folder, deleted records hidden, the error
    // handler's box installed; the main window built (its construction ends
    // with POSTINIT), shown, the start-up picture shown above it, then the
    // message loop until the main window has ended.
    void START() override;
    // The start-up picture, topmost, kept in OSPLASH.
    void INITIALIZE();
    // The exit code of the message loop.
    int EXITCODE() const { return exitCode_; }

private:
    int exitCode_ = 0;
    OWNED<STANDARDSHELLWINDOW> shell_;
    OWNED<WINDOW> splash_;              // the start-up picture (OSPLASH refers to it)
};
