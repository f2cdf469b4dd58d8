// The program entry. The program takes nothing from the command line or the
// environment; it starts in the current folder, which is its data folder.
//
// The services of the program (the windows of the subsystems, the error
// boxes, the dialogs) are plugged in through the one services object
// (app/services.h) before anything else runs, after the table of kinds of
// layout object is filled.
#include "app/services.h"
#include "fields/kindlist.h"
#include "shell/application.h"

int main()
{
    InstallFieldKinds();
    SERVICES::INSTALL();
    CALLOVERDYNEAPP app;
    app.START();
    return app.EXITCODE();
}
