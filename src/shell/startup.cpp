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

namespace {

// The line of an error box on the answer that ends the program ("" for a
// box that ends it whatever is answered).
QString ErrorEndsProgramText(const QString& button)
{
    const QString lost = QStringLiteral("changes not saved in the program's windows are lost.");
    if (button.isEmpty())
        return QStringLiteral("The program ends when this box is closed: ") + lost;
    return QStringLiteral("%1 ends the program at once: ").arg(button) + lost;
}

} // namespace

// The box must be answered with a button: Escape and a close box would end
// the program (they would stand for Abort or Cancel). A box whose answer may
// end the program says so, and that unsaved work is then lost; a warning
// only to be told has OK alone, and the program goes on.
ErrorChoice ShowErrorBox(const ERRORINFO& error)
{
    const QString title = error.WARNING ? QStringLiteral("WARNING") : QStringLiteral("ERROR");
    const int icon = error.WARNING ? BOXICONEXCLAMATION : BOXICONHAND;
    const QString text = ErrorBoxText(error);
    WINDOW* owner = OSHELL;
    if (ErrorOnlyTold(error)) {
        ANSWERBOX(owner, title, text, BUTTONOKAY, icon);
        return ErrorChoice::Ignore;
    }
    if (error.CANRETRY && error.CANDEFAULT) {
        const QString ask = text + QStringLiteral("\n\n") + ErrorEndsProgramText(QStringLiteral("Abort"));
        const int reply = ANSWERBOX(owner, title, ask, BUTTONABORTRETRYIGNORE, icon);
        return reply == BOXREPLYRETRY ? ErrorChoice::Retry
             : reply == BOXREPLYIGNORE ? ErrorChoice::Ignore : ErrorChoice::Quit;
    }
    if (error.CANRETRY) {
        const QString ask = text + QStringLiteral("\n\n") + ErrorEndsProgramText(QStringLiteral("Cancel"));
        const int reply = ANSWERBOX(owner, title, ask, BUTTONRETRYCANCEL, icon);
        return reply == BOXREPLYRETRY ? ErrorChoice::Retry : ErrorChoice::Quit;
    }
    if (error.CANDEFAULT) {
        const QString ask = text + QStringLiteral("\n\nIgnore the error and go on? ") + ErrorEndsProgramText(QStringLiteral("No"));
        const int reply = ANSWERBOX(owner, title, ask, BUTTONYESNO, icon);
        return reply == BOXREPLYYES ? ErrorChoice::Ignore : ErrorChoice::Quit;
    }
    ANSWERBOX(owner, title, text + QStringLiteral("\n\n") + ErrorEndsProgramText(QString()), BUTTONOKAY, icon);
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
