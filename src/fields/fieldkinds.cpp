// The table of field kinds, found by letter or by control.
#include "fields/fieldkind.h"
#include "fields/kinds.h"
#include "layout/layoutdoc.h"

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

#include <array>

namespace {

const std::array<const FIELDKIND*, 5>& Kinds()
{
    static const std::array<const FIELDKIND*, 5> kinds = {&RichKind(), &ImageKind(), &DescKind(), &NumberKind(),
                                                          &BoardKind()};
    return kinds;
}

} // namespace

const FIELDKIND* FieldKindOf(QChar letter)
{
    for (const FIELDKIND* k : Kinds()) {
        if (k->LETTER() == letter)
            return k;
    }
    return nullptr;
}

const FIELDKIND* FieldKindOfControl(const WINDOW* control)
{
    if (!control)
        return nullptr;
    for (const FIELDKIND* k : Kinds()) {
        if (k->OWNS(control))
            return k;
    }
    return nullptr;
}

void SelectFormMapping(DC& dc)
{
    // The canvas's viewport stays; only its y axis turns and starts at the top.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(1, 1);
}

CANVASBOX ControlBox(const WINDOW* control)
{
    if (!control)
        return {};
    const QPoint o = control->ORIGIN();
    const QSize s = control->SIZE();
    return {o.x(), o.y(), s.width(), s.height()};
}

const OBJECTSPEC& PAINTJOB::SPEC() const
{
    return LAYOUT.SPEC(SLOTNO);
}

CANVASBOX PAINTJOB::BOX() const
{
    return LAYOUT.BOX(SLOTNO);
}

const LAYOUTSLOTS::ENTRY& PAINTJOB::ENTRY() const
{
    return LAYOUT.SLOTS.AT(SLOTNO);
}
