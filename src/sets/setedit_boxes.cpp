// The set editor's link to the box editor: the first click on a box makes
// one, every later click hands it the box; a box editor the user closed is
// gone from OBOXWIN (a weak reference), so the next click makes a new one.
#include "sets/setedit.h"

#include "shell/shellwindow.h"

void BINGOSET::saveBoxEditor()
{
}

void BINGOSET::openBoxEditor()
{
}

void BINGOSET::boxEditorPictureDropped(int k, const QString& name)
{
    (void)k;
    (void)name;
}

void BINGOSET::BOXEDITORCLOSING()
{
    const int old = NSELBOX;
    NSELBOX = 0;
    REPAINTRECT(old);
    OBOXWIN = nullptr;
}
