// The set editor's link to the box editor: the first click on a box makes
// one, every later click hands it the box; a box editor the user closed is
// gone from OBOXWIN (a weak reference), so the next click makes a new one.
#include "sets/setedit.h"

#include "sets/boxedit.h"
#include "shell/shellwindow.h"

void BINGOSET::saveBoxEditor()
{
    if (BINGOBOX* box = OBOXWIN.GET())
        if (box->LCHANGE)
            box->SAVE();
}

void BINGOSET::openBoxEditor()
{
    BINGOBOX* box = OBOXWIN.GET();
    if (!box) {
        // An MDI child of the main window that frees itself once closed.
        box = OWNED<BINGOBOX>(new BINGOBOX(OWNER(), this)).DETACH();
        OBOXWIN = box;
    }
    box->SETUP();
    box->SHOW();
}

void BINGOSET::boxEditorPictureDropped(int k, const QString& name)
{
    if (BINGOBOX* box = OBOXWIN.GET())
        box->PICTUREDROPPEDONGRID(k, name);
}

void BINGOSET::BOXEDITORCLOSING()
{
    const int old = NSELBOX;
    NSELBOX = 0;
    REPAINTRECT(old);
    OBOXWIN = nullptr;
}
