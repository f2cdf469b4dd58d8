#include "shell/application.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "shell/dialogs.h"
#include "shell/shellwindow.h"
#include "shell/startup.h"

#include <QDir>

CALLOVERDYNEAPP::CALLOVERDYNEAPP() : APP() {}

CALLOVERDYNEAPP::~CALLOVERDYNEAPP()
{
    if (WINDOW* w = OSPLASH.GET()) {
        w->DESTROY();
        delete w;
    }
    OSPLASH = WINDOWREF();
    STANDARDSHELLWINDOW* shell = OSHELL;
    OSHELL = nullptr;
    delete shell;
    DBCLOSEALL();
}

void CALLOVERDYNEAPP::START()
{
    SetDataFolder(QDir::currentPath() + QLatin1Char('/'));
    SETDELETED(true);
    InstallErrorHandlerUi();

    auto* shell = new STANDARDSHELLWINDOW(this);
    OSHELL = shell;
    shell->SHOW();
    INITIALIZE();
    // A merge question closed without an answer has asked the program to end:
    // the loop would end as soon as it starts.
    exitCode_ = shell->ENDREQUESTED() ? 0 : EXEC();
}

void CALLOVERDYNEAPP::INITIALIZE()
{
    auto* splash = new SPLASHSCREEN(nullptr);
    splash->SHOW();
    OSPLASH = splash;
}
