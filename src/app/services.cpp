#include "app/services.h"

#include "editor/bingo.h"
#include "shell/startup.h"

#include <cstdio>

void SERVICES::INSTALL()
{
    RESET();
    // Without a display Qt would abort: the user gets one plain line and the
    // exit code 1 instead.
    NODISPLAY() = [] { std::fprintf(stderr, "%s\n", NoDisplayMessage().toLocal8Bit().constData()); };
    // The central error handler's boxes, and its quit action: close every
    // table, end the process with the error's general code.
    ERRORUI() = ShowErrorBox;
    ERRORQUIT() = QuitClosingTables;
    WARNINGUI() = ShowWarningBox;
    // A wait for a lock held elsewhere: the busy pointer and the status bar.
    BUSYWAITUI() = SHOWWAITING;
    TEXTFORMAT() = ShellTextFormat();
    // The windows of the subsystems the main window opens.
    SHELL().CREATEBINGO = OpenLayoutWindow;
    SHELL().CREATEBINGOSET = OpenSetEditor;
    SHELL().CREATECALLER = OpenCaller;
    SHELL().CREATEIMAGES = OpenPictureLibrary;
}
