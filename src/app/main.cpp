// The program entry: the data folder is the folder current at start; the main
// window is built (its construction reads the settings, merges delivered
// tables and builds the menus), shown, the start-up picture above it, and the
// message loop runs until the main window has ended.
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "shell/dialogs.h"
#include "shell/shellwindow.h"
#include "shell/startup.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Qt aborts without a display: say so plainly instead.
    if (!DisplayAvailable([](const char* name) { return QString::fromLocal8Bit(std::getenv(name)); })) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage().toLocal8Bit().constData());
        return 1;
    }
    APP app(argc, argv);

    SetDataFolder(QDir::currentPath() + QLatin1Char('/'));
    SETDELETED(true);
    InstallErrorHandlerUi();

    auto* shell = new STANDARDSHELLWINDOW(&app);
    OSHELL = shell;
    shell->SHOW();

    auto* splash = new SPLASHSCREEN(nullptr);
    splash->SHOW();
    OSPLASH = splash;

    // When the merge question was closed without an answer the program ends
    // as soon as its loop would start.
    const int code = shell->ENDREQUESTED() ? 0 : app.EXEC();

    if (WINDOW* w = OSPLASH.GET()) {
        w->DESTROY();
        delete w;
    }
    OSPLASH = WINDOWREF();
    OSHELL = nullptr;
    delete shell;
    DBCLOSEALL();
    return code;
}
