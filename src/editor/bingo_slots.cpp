// The controls of the layout slots: building and ending them, the hit tests,
// stacking order, deleting, and the rebuild of every control from the slots.
#include "editor/bingo.h"

#include "editor/core/opening.h"
#include "fields/fieldkind.h"
#include "fields/boardkind.h"
#include "fields/pictures.h"
#include "render/rich_field.h"

#include <algorithm>

WINDOW* BINGO::BUILDCONTROL(int n)
{
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
    const KINDCONTROL* kind = e.SPEC.ISBLANK() ? nullptr : KindControlOf(e.SPEC.KIND());
    if (!kind || !model_.SLOTS.VALID(n))
        return nullptr;
    WINDOW* c = kind->BUILD(*this, e.SPEC, n);
    if (!c)
        return nullptr;
    endControl(CONTROLOF(n));
    controls_.emplace_back(c);
    viewOf_.insert(e.KEY, c);
    // A rich-text field's control shows and edits the model's rich text,
    // which the loading read from the slot text already: the control is not
    // handed the text to read again. A new field's text becomes the model's.
    auto* rich = dynamic_cast<RICHEDIT*>(c);
    if (rich && e.RICH) {
        rich->VIEWDOCUMENT(e.RICH);
    } else {
        kind->PUTTEXT(c, e.SPEC, e.TEXT);
        if (rich)
            e.RICH = rich->DOCUMENT();
    }
    syncSlot(n);
    return c;
}

void BINGO::syncSlot(int n)
{
    if (!model_.SLOTS.VALID(n))
        return;
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
    pictureNames_.CLEAR();
    WINDOW* control = CONTROLOF(n);
    if (!control)
        return;
    // What the model keeps of what the control made of the slot (the
    // picture file it took, found or kept by name; the sample board a grid
    // dealt, which the preview shows).
    if (const KINDCONTROL* k = KindControlOfControl(control))
        k->SYNC(control, e, model_);
}

void BINGO::RESTACK()
{
    // Slot 1 is in front: the controls are raised from the last slot to the first.
    for (int n = LAYOUTSLOTS::COUNT; n >= 1; --n) {
        if (WINDOW* c = CONTROLOF(n))
            c->RAISE();
    }
}

void BINGO::DESTROYCONTROLS()
{
    viewOf_.clear();
    controls_.clear();
}

void BINGO::endControl(WINDOW* control)
{
    if (!control)
        return;
    for (auto it = viewOf_.begin(); it != viewOf_.end();) {
        if (it.value() == control)
            it = viewOf_.erase(it);
        else
            ++it;
    }
    const auto it = std::find_if(controls_.begin(), controls_.end(),
                                 [control](const OWNED<WINDOW>& o) { return o.GETOBJECT() == control; });
    if (it != controls_.end())
        controls_.erase(it);
}

WINDOW* BINGO::CONTROLOF(int n) const
{
    if (!model_.SLOTS.VALID(n) || model_.SLOTS.AT(n).ISFREE())
        return nullptr;
    return viewOf_.value(model_.SLOTS.AT(n).KEY, nullptr);
}

int BINGO::SLOTOF(const WINDOW* control) const
{
    if (!control)
        return 0;
    return model_.SLOTS.FIND([this, control](int n, const LAYOUTSLOTS::ENTRY&) { return CONTROLOF(n) == control; });
}

int BINGO::__GETLAYOUTBYOBJECT(const WINDOW* control) const
{
    const int n = SLOTOF(control);
    return n > 0 && control->ISVISIBLE() ? n : 0;
}

WINDOW* BINGO::__GETOBJECTBYPOINT(QPoint p) const
{
    const int n = model_.SLOTS.FIND([this, p](int n, const LAYOUTSLOTS::ENTRY&) {
        const WINDOW* c = CONTROLOF(n);
        return c && c->ISVISIBLE() && ControlBox(c).CONTAINS(p.x(), p.y());
    });
    return n > 0 ? CONTROLOF(n) : nullptr;
}

namespace {

// A visible control of the slots, pictures or not as asked, holding the point.
bool PointIn(const BINGO& w, const std::optional<QPoint>& point, bool pictures)
{
    if (!point)
        return false;
    const QPoint p = *point;
    return w.SLOTS().FIND([&w, p, pictures](int n, const LAYOUTSLOTS::ENTRY&) {
               const WINDOW* c = w.CONTROLOF(n);
               return c && IsPictureControl(c) == pictures && c->ISVISIBLE() && ControlBox(c).CONTAINS(p.x(), p.y());
           }) > 0;
}

} // namespace

bool BINGO::__POINTINIMAGE() const
{
    return PointIn(*this, edit_.OMDPOINT, true);
}

bool BINGO::__POINTINTEXT() const
{
    return PointIn(*this, edit_.OMDPOINT, false);
}

MULTIRICH* BINGO::__GETFIRSTTEXTOBJECT() const
{
    const int n = model_.SLOTS.FIND([this](int n, const LAYOUTSLOTS::ENTRY&) {
        const WINDOW* c = CONTROLOF(n);
        return dynamic_cast<const MULTIRICH*>(c) && c->ISVISIBLE();
    });
    return n > 0 ? dynamic_cast<MULTIRICH*>(CONTROLOF(n)) : nullptr;
}

bool BINGO::__ISBACKGROUND() const
{
    return model_.SLOTS.ISBACKGROUND();
}

int BINGO::__GETNUMBOARDS() const
{
    return model_.SLOTS.GETNUMBOARDS();
}

bool BINGO::__ISNUM() const
{
    return model_.SLOTS.ISNUM();
}

bool BINGO::__ISRAND() const
{
    return model_.SLOTS.ISRAND();
}

void BINGO::MOVETOFRONT()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    if (n > 0 && model_.SLOTS.MOVETOFRONT(n))
        __RELOAD();
}

void BINGO::MOVETOBACK()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    if (n > 0 && model_.SLOTS.MOVETOBACK(n))
        __RELOAD();
}

void BINGO::DELETEOBJECT()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    REMOVEBAND();
    WINDOW* gone = CONTROLOF(n);
    if (model_.SLOTS.DELETEOBJECT(n) && gone) {
        edit_.OSELEDIT = nullptr;
        endControl(gone);
    }
    __RELOAD();
}

void BINGO::__RELOAD()
{
    pictureNames_.CLEAR();
    // The slot texts catch up with what the controls hold.
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        WINDOW* control = CONTROLOF(n);
        if (!control)
            continue;
        const KINDCONTROL* k = KindControlOfControl(control);
        if (k && k->TEXTFOLLOWSCONTROL())
            e.TEXT = k->TEXTOF(control, e.TEXT);
    }
    REMOVEBAND();
    DESTROYCONTROLS();
    INVALIDATE();
    for (const BUILDPASS& pass : model_.SLOTS.RELOADPASSES()) {
        for (int n : pass.SLOTS) {
            if (WINDOW* c = BUILDCONTROL(n))
                c->SHOW();
        }
    }
    RESTACK();
    edit_.LCHANGE = true;
    EDITLAYOUT();
    if (!record_.CFORMAT.isEmpty())
        CAPTION(CaptionAfterRebuild(model_.FORMAT.FODE, record_.CLAYOUT));
}

void BINGO::__REDRAW()
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            WINDOW* c = CONTROLOF(n);
            if (c && IsPictureControl(c) == (pass == 0))
                c->INVALIDATE();
        }
    }
}
