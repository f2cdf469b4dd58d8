// The set choice every opener asks through, and the set editor's listing
// print-out as the program plugs it in.
#include "sets/setedit.h"
#include "sets/setlisting_print.h"
#include "sets/setmanager_dlg.h"
#include "shell/shellwindow.h"

SEAM<SETCHOOSER>& SetChooser()
{
    static SEAM<SETCHOOSER> chooser("SetChooser", CHOOSESET);
    return chooser;
}

SETCHOICE ASKSET(WINDOW* owner, const QString& current)
{
    return SetChooser()(owner, current);
}

BINGOSET::LISTER SetListingPrinter()
{
    return [](BINGOSET* window) {
        STANDARDSHELLWINDOW* shell = OSHELL.GET();
        PRINTSETLISTING(window, window->CSETN, window->ACOLS, shell ? shell->PRINTER() : nullptr);
    };
}
