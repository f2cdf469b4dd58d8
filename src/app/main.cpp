// The program entry. The program takes nothing from the command line or the
// environment; it starts in the current folder, which is its data folder.
//
// The windows of later subsystems (layout window, set editor, caller,
// graphics manager) are plugged into the main window here through
// ShellHooks() (shell/shellwindow.h) as they arrive.
#include "caller/caller.h"
#include "editor/bingo.h"
#include "library/library.h"
#include "sets/setedit.h"
#include "sets/setmanager_dlg.h"
#include "shell/application.h"
#include "shell/startup.h"

#include <cstdio>

int main()
{
    // Without a display Qt would abort: the user gets one plain line and the
    // exit code 1 instead.
    SETNODISPLAYACTION([] { std::fprintf(stderr, "%s\n", NoDisplayMessage().toLocal8Bit().constData()); });
    RegisterSetEditor();
    RegisterSetManager();
    CALLOVERDYNEAPP app;
    RegisterPictureLibrary();
    RegisterLayoutWindow();
    RegisterCaller();
    app.START();
    return app.EXITCODE();
}
