#include "shell/startup.h"

#include "platform/dbf/dbf.h"
#include "platform/gui/gui.h"
#include "platform/sys/sys.h"
#include "shell/shellwindow.h"

#include <cstdlib>

QString NoDisplayMessage()
{
    return QStringLiteral("Calloverdyne needs a graphical display, and none can be reached.");
}

// The box must be answered with a button: Escape and a close box would end
// the program (they would stand for Abort or Cancel).
ErrorChoice ShowErrorBox(const ERRORINFO& error)
{
    const QString title = error.WARNING ? QStringLiteral("WARNING") : QStringLiteral("ERROR");
    const int icon = error.WARNING ? BOXICONEXCLAMATION : BOXICONHAND;
    const QString text = ErrorBoxText(error);
    WINDOW* owner = OSHELL;
    if (error.CANRETRY && error.CANDEFAULT) {
        const int reply = ANSWERBOX(owner, title, text, BUTTONABORTRETRYIGNORE, icon);
        return reply == BOXREPLYRETRY ? ErrorChoice::Retry
             : reply == BOXREPLYIGNORE ? ErrorChoice::Ignore : ErrorChoice::Quit;
    }
    if (error.CANRETRY) {
        const int reply = ANSWERBOX(owner, title, text, BUTTONRETRYCANCEL, icon);
        return reply == BOXREPLYRETRY ? ErrorChoice::Retry : ErrorChoice::Quit;
    }
    if (error.CANDEFAULT) {
        const QString ask = text + QStringLiteral("\n\nIgnore the error and go on?");
        const int reply = ANSWERBOX(owner, title, ask, BUTTONYESNO, icon);
        return reply == BOXREPLYYES ? ErrorChoice::Ignore : ErrorChoice::Quit;
    }
    ANSWERBOX(owner, title, text, BUTTONOKAY, icon);
    return ErrorChoice::Quit;
}

void QuitClosingTables(int code)
{
    DBCLOSEALL();
    std::exit(code);
}

void ShowWarningBox(const QString& title, const QString& text)
{
    WARNINGBOX(OSHELL, title, text);
}
