// The set editor reaches the set manager, the copy's name dialog and the set
// listing through its hooks; the program plugs them in here.
#include "sets/newcopy.h"
#include "sets/setedit.h"
#include "sets/setlisting_print.h"
#include "sets/setmanager_dlg.h"
#include "shell/shellwindow.h"

void RegisterSetManager()
{
    BINGOSET::SETCHOOSER() = [](WINDOW* owner, const QString& current) {
        const SETCHOICE got = CHOOSESET(owner, current);
        return BINGOSET::SETCHOICE{got.CHOSEN ? 1 : 0, got.SID, got.LNEW};
    };
    BINGOSET::NEWNAMEASKER() = [](WINDOW* owner) {
        QString name;
        return ASKNEWCOPYNAME(owner, &name) ? name : QString();
    };
    // The listing goes to the main window's printer, the default printer
    // unless the user chose another in the printer set-up.
    BINGOSET::LISTINGPRINTER() = [](BINGOSET* window) {
        STANDARDSHELLWINDOW* shell = OSHELL.GET();
        PRINTSETLISTING(window, window->CSETN, window->ACOLS, shell ? shell->PRINTER() : nullptr);
    };
}
