#include "shell/application.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "render/font_dialog.h"
#include "shell/dialogs.h"
#include "shell/shellwindow.h"
#include "shell/startup.h"

#include <QDir>

CALLOVERDYNEAPP::CALLOVERDYNEAPP() : APP() {}

CALLOVERDYNEAPP::~CALLOVERDYNEAPP()
{
    splash_.RESET();
    shell_.RESET();
    OSHELL = nullptr;
    DBCLOSEALL();
}

void CALLOVERDYNEAPP::START()
{
    SetDataFolder(QDir::currentPath() + QLatin1Char('/'));
    SETDELETED(true);

    shell_ = MAKEOWNED<STANDARDSHELLWINDOW>(this);
    STANDARDSHELLWINDOW* shell = shell_.GETOBJECT();
    OSHELL = shell;
    shell->SHOW();
    INITIALIZE();
    // A merge question closed without an answer has asked the program to end:
    // the loop would end as soon as it starts.
    exitCode_ = shell->ENDREQUESTED() ? 0 : EXEC();
}

void CALLOVERDYNEAPP::INITIALIZE()
{
    splash_ = MAKEOWNED<SPLASHSCREEN>(nullptr);
    splash_->SHOW();
    OSPLASH = splash_.GET();
}
