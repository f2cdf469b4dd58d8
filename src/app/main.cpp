// The program entry. The program takes nothing from the command line or the
// environment; it starts in the current folder, which is its data folder.
//
// The services of the program (the windows of the subsystems, the error
// boxes, the dialogs) are plugged in through the one services object
// (app/services.h) before anything else runs.
#include "app/services.h"
#include "shell/application.h"

int main()
{
    SERVICES::INSTALL();
    CALLOVERDYNEAPP app;
    app.START();
    return app.EXITCODE();
}
