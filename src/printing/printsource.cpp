// The print source's defaults: the background question and the form
// composition.
#include "printing/printsource.h"

#include "layout/layoutdoc.h"
#include "printing/formprint.h"

bool PRINTSOURCE::__ISBACKGROUND() const
{
    return HasBackground(FormSlots(DOCUMENT()));
}

HMETAFILE PRINTSOURCE::METAGET(int serial)
{
    return ComposeForm(*this, serial);
}
