// The graphics manager as "&Graphics Manager" of the main window opens it:
// without owner or name.
#include "library/library.h"

#include "shell/shellwindow.h"

DIALOGWINDOW* OpenPictureLibrary(STANDARDSHELLWINDOW*)
{
    return new DLGIMAGES(nullptr, QString());
}
