// The program entry. The program takes nothing from the command line; it
// starts in the current folder, which is its data folder.
//
// The windows of later subsystems (layout window, set editor, caller,
// graphics manager) are plugged into the main window here through
// ShellHooks() (shell/shellwindow.h) as they arrive.
#include "shell/application.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Qt aborts without a display: say so plainly instead.
    if (!DisplayAvailable([](const char* name) { return QString::fromLocal8Bit(std::getenv(name)); })) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage().toLocal8Bit().constData());
        return 1;
    }
    CALLOVERDYNEAPP app(argc, argv);
    app.START();
    return app.EXITCODE();
}
