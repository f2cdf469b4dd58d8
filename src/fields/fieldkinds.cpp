// The kinds' controls beside the table of kinds, found by letter or by
// control; the kinds found as FIELDKINDs; the painter of a slot by its kind.
#include "fields/fieldkind.h"
#include "fields/kinds.h"
#include "layout/layoutdoc.h"

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

#include <vector>

std::vector<const KINDCONTROL*>& KINDCONTROLS::ENTRIES()
{
    static std::vector<const KINDCONTROL*> controls;
    return controls;
}

bool AddFieldKind(const FIELDKINDENTRY& entry)
{
    if (!LAYOUTKINDS::ADD(entry.KIND))
        return false;
    if (entry.CONTROL)
        KINDCONTROLS::ENTRIES().push_back(entry.CONTROL);
    return true;
}

const FIELDKIND* FieldKindOf(const LAYOUTKIND* kind)
{
    return dynamic_cast<const FIELDKIND*>(kind);
}

const FIELDKIND* FieldKindOf(QChar letter)
{
    return FieldKindOf(LAYOUTKINDS::OF(letter));
}

const FIELDKIND* FieldKindOf(const OBJECTSPEC& spec)
{
    return FieldKindOf(LAYOUTKINDS::OF(spec));
}

void PaintObject(const PAINTJOB& job)
{
    if (!job.LAYOUT.SLOTS.VALID(job.SLOTNO))
        return;
    if (const FIELDKIND* kind = FieldKindOf(job.SPEC()))
        kind->PAINT(job);
}

void KINDCONTROL::SYNC(const WINDOW*, LAYOUTSLOTS::ENTRY&, const CARDOWNER&) const {}

const KINDCONTROL* KindControlOf(QChar letter)
{
    for (const KINDCONTROL* c : KINDCONTROLS::ENTRIES())
        if (c->LETTER() == letter)
            return c;
    return nullptr;
}

const KINDCONTROL* KindControlOfControl(const WINDOW* control)
{
    if (!control)
        return nullptr;
    for (const KINDCONTROL* c : KINDCONTROLS::ENTRIES())
        if (c->OWNS(control))
            return c;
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
