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
    LAYOUTSLOTS::ENTRY& e = slots_.AT(n);
    const FIELDKIND* kind = FieldKindOf(e.SPEC.KIND());
    if (!kind || !slots_.VALID(n))
        return nullptr;
    WINDOW* c = kind->BUILD(*this, e.SPEC, n);
    if (!c)
        return nullptr;
    controls_.emplace_back(c);
    e.CONTROL = c;
    kind->PUTTEXT(c, e.SPEC, e.TEXT);
    // A rich-text field's control shows and edits the model's rich text; a
    // new field's text becomes the model's.
    if (auto* rich = dynamic_cast<RICHEDIT*>(c)) {
        if (e.RICH)
            rich->VIEWDOCUMENT(e.RICH);
        else
            e.RICH = rich->DOCUMENT();
    }
    syncSlot(n);
    return c;
}

void BINGO::syncSlot(int n)
{
    if (!slots_.VALID(n))
        return;
    LAYOUTSLOTS::ENTRY& e = slots_.AT(n);
    if (!e.CONTROL)
        return;
    // The picture file the object took (found, or kept by name).
    const QChar letter = e.SPEC.KIND();
    if (letter == QLatin1Char('I') || letter == QLatin1Char('B')) {
        if (const FIELDKIND* k = FieldKindOf(letter)) {
            const QString text = k->TEXTOF(e.CONTROL, e.TEXT);
            e.FILE = letter == QLatin1Char('B') ? BoardFreePicture(text) : text;
        }
    }
    // The preview shows the sample board the grid dealt when it was made.
    if (const auto* grid = dynamic_cast<const BCONTROL*>(e.CONTROL))
        e.SAMPLE = SampleBoardPlaces(grid->ASET, model_);
}

void BINGO::RESTACK()
{
    // Slot 1 is in front: the controls are raised from the last slot to the first.
    for (int n = LAYOUTSLOTS::COUNT; n >= 1; --n) {
        if (WINDOW* c = slots_.AT(n).CONTROL)
            c->RAISE();
    }
}

void BINGO::DESTROYCONTROLS()
{
    slots_.TAKECONTROLS();
    controls_.clear();
}

int BINGO::__GETLAYOUTBYOBJECT(const WINDOW* control) const
{
    if (!control)
        return 0;
    return slots_.FIND([control](int, const LAYOUTSLOTS::ENTRY& e) {
        return e.CONTROL == control && e.CONTROL->ISVISIBLE();
    });
}

WINDOW* BINGO::__GETOBJECTBYPOINT(QPoint p) const
{
    const int n = slots_.FIND([p](int, const LAYOUTSLOTS::ENTRY& e) {
        return e.CONTROL && e.CONTROL->ISVISIBLE() && ControlBox(e.CONTROL).CONTAINS(p.x(), p.y());
    });
    return n > 0 ? slots_.AT(n).CONTROL : nullptr;
}

namespace {

// A visible control of the slots, pictures or not as asked, holding the point.
bool PointIn(const LAYOUTSLOTS& layout, const std::optional<QPoint>& point, bool pictures)
{
    if (!point)
        return false;
    const QPoint p = *point;
    return layout.FIND([p, pictures](int, const LAYOUTSLOTS::ENTRY& e) {
               return e.CONTROL && IsPictureControl(e.CONTROL) == pictures && e.CONTROL->ISVISIBLE() &&
                      ControlBox(e.CONTROL).CONTAINS(p.x(), p.y());
           }) > 0;
}

} // namespace

bool BINGO::__POINTINIMAGE() const
{
    return PointIn(slots_, edit_.OMDPOINT, true);
}

bool BINGO::__POINTINTEXT() const
{
    return PointIn(slots_, edit_.OMDPOINT, false);
}

MULTIRICH* BINGO::__GETFIRSTTEXTOBJECT() const
{
    const int n = slots_.FIND([](int, const LAYOUTSLOTS::ENTRY& e) {
        return dynamic_cast<MULTIRICH*>(e.CONTROL) && e.CONTROL->ISVISIBLE();
    });
    return n > 0 ? dynamic_cast<MULTIRICH*>(slots_.AT(n).CONTROL) : nullptr;
}

bool BINGO::__ISBACKGROUND() const
{
    return slots_.FIND([](int, const LAYOUTSLOTS::ENTRY& e) {
               return IsPlainPicture(e.CONTROL) && e.SPEC.COLUMN(72) == QLatin1Char('B');
           }) > 0;
}

int BINGO::__GETNUMBOARDS() const
{
    return slots_.GETNUMBOARDS();
}

bool BINGO::__ISNUM() const
{
    return slots_.ISNUM();
}

bool BINGO::__ISRAND() const
{
    return slots_.ISRAND();
}

void BINGO::MOVETOFRONT()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    if (n > 0 && slots_.MOVETOFRONT(n))
        __RELOAD();
}

void BINGO::MOVETOBACK()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    if (n > 0 && slots_.MOVETOBACK(n))
        __RELOAD();
}

void BINGO::DELETEOBJECT()
{
    const int n = __GETLAYOUTBYOBJECT(edit_.OSELEDIT.GET());
    REMOVEBAND();
    if (WINDOW* gone = slots_.DELETEOBJECT(n)) {
        edit_.OSELEDIT = nullptr;
        const auto it = std::find_if(controls_.begin(), controls_.end(),
                                     [gone](const OWNED<WINDOW>& o) { return o.GETOBJECT() == gone; });
        if (it != controls_.end())
            controls_.erase(it);
    }
    __RELOAD();
}

void BINGO::__RELOAD()
{
    // The slot texts catch up with what the controls hold.
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = slots_.AT(n);
        if (!e.CONTROL)
            continue;
        const QChar kind = e.SPEC.KIND();
        if (kind == QLatin1Char('R') || kind == QLatin1Char('I')) {
            if (const FIELDKIND* k = FieldKindOf(kind))
                e.TEXT = k->TEXTOF(e.CONTROL, e.TEXT);
        }
    }
    REMOVEBAND();
    DESTROYCONTROLS();
    INVALIDATE();
    const BUILDPASSES passes = slots_.RELOADPASSES();
    for (const QList<int>* pass : {&passes.TEXTS, &passes.RICH, &passes.BOARDS, &passes.IMAGES}) {
        for (int n : *pass) {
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
            WINDOW* c = slots_.AT(n).CONTROL;
            if (c && IsPictureControl(c) == (pass == 0))
                c->INVALIDATE();
        }
    }
}
