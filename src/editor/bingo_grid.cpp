// The layout window's card-grid command "&Change freespot image": the
// picture picker over "assets\" chooses the free-space picture of the
// selected card grid, which becomes line 1 of the grid's slot text.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "library/library.h"
#include "render/card_grid.h"

#include <algorithm>

void BINGO::FREEIMAGE()
{
    auto* grid = dynamic_cast<BCONTROL*>(edit_.OSELEDIT.GET());
    const int n = grid ? __GETLAYOUTBYOBJECT(grid) : 0;
    // The picker starts on the grid's own picture: line 1 of the slot text,
    // whose folder ("assets\" when the grid was added) the list of
    // "assets\" never shows.
    QString first = n > 0 ? BoardFreePicture(model_.SLOTS.AT(n).TEXT) : QString();
    first = first.mid(std::max(first.lastIndexOf(QLatin1Char('\\')), first.lastIndexOf(QLatin1Char('/'))) + 1);
    const QString name = TrimBlanks(::SELECTIMAGE(this, first));
    if (name.isEmpty())
        return;
    grid = dynamic_cast<BCONTROL*>(edit_.OSELEDIT.GET());
    const int slot = grid ? __GETLAYOUTBYOBJECT(grid) : 0;
    if (slot <= 0)
        return;
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(slot);
    grid->SETFREE(name);
    e.TEXT = BoardSlotText(name, TrimBlanks(BoardHeaderFont(e.TEXT)));
    syncSlot(slot);
    grid->INVALIDATE();
    REPAINTBOUNDINGBOX(QRect(grid->ORIGIN(), grid->SIZE()));
    edit_.LCHANGE = true;
}
