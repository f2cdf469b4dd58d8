// The picture library's one registration: "&Graphics Manager" of the main
// window makes a graphics manager without owner or name.
#include "library/library.h"

#include "shell/shellwindow.h"

void RegisterPictureLibrary()
{
    ShellHooks().CREATEIMAGES = [](STANDARDSHELLWINDOW*) -> DIALOGWINDOW* { return new DLGIMAGES(nullptr, QString()); };
}
