// Mouse selection, the context menus, moving and resizing. A left press in
// SELECT or BACKGROUND MODE selects an object (a band with five handles
// around it) and arms a move or a resize; drag steps move the band only; the
// release gives the control the band's box and rewrites the descriptor's
// geometry. The status bar shows the object's position and size in inches.
#include "editor/bingo.h"

#include "editor/core/menus.h"
#include "editor/core/modes.h"
#include "editor/core/opening.h"
#include "fields/fieldkind.h"
#include "fields/pictures.h"
#include "render/card_grid.h"
#include "render/object_text_controls.h"
#include "render/rich_field.h"
#include "shell/contextmenus.h"

namespace {

QRect Box(const CANVASBOX& b)
{
    return QRect(b.X, b.Y, b.W, b.H);
}

} // namespace

void BINGO::bandChanged(const std::optional<CANVASBOX>& before)
{
    if (before)
        REPAINTBOUNDINGBOX(Box(BandRepaintBox(*before)));
    if (ORECT)
        REPAINTBOUNDINGBOX(Box(BandRepaintBox(*ORECT)));
}

void BINGO::SETRECT(WINDOW* control)
{
    if (!control || !control->ISVISIBLE())
        return;
    ORECT = SelectionBand(ControlBox(control));
    OHANDLES = Handles(*ORECT);
    OSELEDIT = control;
    bandChanged(std::nullopt);
}

void BINGO::SHOWPOSITION()
{
    if (!ORECT || !OSELEDIT)
        return;
    const QString text = PositionSizeText(*ORECT, FORMAT.SUBW, FORMAT.SUBH, nendx_, ntopy_);
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        if (STATUSBAR* bar = shell->GETSTATUSBAR())
            bar->CONTROLTEXT(text);
    }
}

void BINGO::showMenu(MENU* menu)
{
    menu_.reset(menu);
    CONTEXTMENU(menu);
    menu->SHOWASPOPUP(this);
}

void BINGO::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONDOWN(e);
    const QPoint p = e.POSITION;
    OMDPOINT = p;
    OADPOINT = QPoint(0, ntopy_ - 100);
    NRECTNUM = 0;

    if (e.ISLEFTBUTTON() && LEDLAY) {
        // A press on the band arms a move or a resize; one outside it ends
        // the selection.
        auto arm = [this, p] {
            if (!ORECT)
                return;
            ORECTSIZ = QSize(ORECT->W, ORECT->H);
            const PRESSHIT hit = PressOnBand(*ORECT, p);
            if (hit.KIND == DRAGNONE) {
                REMOVEBAND();
                return;
            }
            ODRAGORI = hit.GRAB;
            NRECTNUM = hit.KIND;
        };
        arm();
        if (!ORECT) {
            WINDOW* o = __GETOBJECTBYPOINT(p);
            if (o && !IsPlainPicture(o) && IsPictureControl(o)) {
                // A frame picture comes to the front before it is selected.
                OSELEDIT = o;
                MOVETOFRONT();
            }
            if ((o = __GETOBJECTBYPOINT(p)))
                SETRECT(o);
            arm();
        }
        SHOWPOSITION();
        return;
    }
    if (e.ISLEFTBUTTON() && LTEDIT) {
        // A rotatable text opens its edit dialog at once.
        if (auto* d = dynamic_cast<DECONTROL*>(__GETOBJECTBYPOINT(p))) {
            OSELEDIT = d;
            DESCEDIT();
        }
        return;
    }
    if (!e.ISRIGHTBUTTON())
        return;

    if (LEDLAY) {
        OADPOINT = p;
        const bool onObject = __POINTINIMAGE() || __POINTINTEXT();
        const bool inside = ORECT && ORECT->CONTAINS(p.x(), p.y());
        WINDOW* sel = OSELEDIT.GET();
        const int n = __GETLAYOUTBYOBJECT(sel);
        const QChar kind = sel ? (IsPictureControl(sel) ? QLatin1Char('I') : FieldKindOfControl(sel) ? FieldKindOfControl(sel)->LETTER() : QLatin1Char(' '))
                               : QLatin1Char(' ');
        switch (RightPressMenu(NMODE, onObject, inside, kind)) {
        case CANVASMENU::DAMENU: {
            auto* m = new DAMENU;
            for (const MENUITEMSTATE& s : DaMenuStates(slots_.OUTOFOBJECTS(), CFORMAT, __GETNUMBOARDS()))
                s.ENABLED ? m->ENABLEITEM(s.ID) : m->DISABLEITEM(s.ID);
            showMenu(m);
            break;
        }
        case CANVASMENU::IDMENU: {
            OSELIMAGE = sel;
            auto* m = new IDMENU;
            if (n > 0) {
                const IMAGEMENUSTATE s = ImageMenuState(slots_.AT(n).SPEC, __ISBACKGROUND());
                s.STRETCHCHECKED ? m->CHECKITEM(idmenu::IMAGESTRETCH) : m->UNCHECKITEM(idmenu::IMAGESTRETCH);
                s.OVERCHECKED ? m->CHECKITEM(idmenu::SETOVER) : m->UNCHECKITEM(idmenu::SETOVER);
                s.UNDERCHECKED ? m->CHECKITEM(idmenu::SETUNDER) : m->UNCHECKITEM(idmenu::SETUNDER);
                for (int id : s.REMOVED)
                    m->DELETEITEM(id);
            }
            showMenu(m);
            break;
        }
        case CANVASMENU::TDMENU: showMenu(new TDMENU); break;
        case CANVASMENU::ODMENU: showMenu(new ODMENU); break;
        case CANVASMENU::BMENU: {
            auto* m = new BMENU;
            for (const MENUITEMSTATE& s : BMenuStates(CFORMAT, __GETNUMBOARDS()))
                s.ENABLED ? m->ENABLEITEM(s.ID) : m->DISABLEITEM(s.ID);
            showMenu(m);
            break;
        }
        default: break;
        }
        return;
    }
    if (LTEDIT) {
        WINDOW* o = __GETOBJECTBYPOINT(p);
        if (dynamic_cast<DECONTROL*>(o)) {
            OSELEDIT = o;
            showMenu(new DEMENU);
        } else if (dynamic_cast<TNCONTROL*>(o)) {
            OSELEDIT = o;
            showMenu(new NMENU);
        }
        return;
    }
    showMenu(new PMENU);
}

void BINGO::MOUSEDRAG(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEDRAG(e);
    if (!(e.BUTTONS & MOUSELEFT) || !OMDPOINT || !LEDLAY || !ORECT || NRECTNUM == DRAGNONE)
        return;
    if (dynamic_cast<BCONTROL*>(OSELEDIT.GET()) && !CardGridsMove(CFORMAT))
        return;
    DRAGSTEP drag;
    drag.KIND = DRAGKIND(NRECTNUM);
    drag.GRAB = ODRAGORI.value_or(QPoint(ORECT->X, ORECT->Y));
    drag.STARTW = ORECTSIZ.width();
    drag.STARTH = ORECTSIZ.height();
    drag.PRESS = *OMDPOINT;
    const std::optional<CANVASBOX> band = DragBand(drag, e.POSITION, *ORECT, nendx_, ntopy_, NMARGIN);
    if (!band)
        return;
    LCHANGE = true;
    const std::optional<CANVASBOX> before = ORECT;
    ORECT = band;
    OHANDLES = Handles(*band);
    bandChanged(before);
    SHOWPOSITION();
}

void BINGO::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONUP(e);
    POINTER(QString());
    WINDOW* c = OSELEDIT.GET();
    if (LEDLAY && ORECT && NRECTNUM != DRAGNONE && e.ISLEFTBUTTON() && c) {
        const CANVASBOX box = ReleaseBox(DRAGKIND(NRECTNUM), *ORECT, ControlBox(c));
        c->ORIGIN(QPoint(box.X, box.Y));
        c->SIZE(QSize(box.W, box.H));
        c->INVALIDATE();
        if (const int n = __GETLAYOUTBYOBJECT(c))
            slots_.SETGEOMETRY(n, box);
        // The band follows the control where the release held it back.
        const std::optional<CANVASBOX> before = ORECT;
        ORECT = SelectionBand(box);
        OHANDLES = Handles(*ORECT);
        bandChanged(before);
        __REDRAW();
        SHOWPOSITION();
    }
    ODRAGORI.reset();
    NRECTNUM = DRAGNONE;
}

void BINGO::MOUSEMOVE(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEMOVE(e);
    QString cursor;
    if (LEDLAY && ORECT && OHANDLES)
        cursor = HandleCursor(*ORECT, e.POSITION);
    POINTER(cursor);
}

void BINGO::TIMER()
{
    if (LEDLAY && ORECT)
        bandChanged(std::nullopt);
}

void BINGO::VERTICALSCROLL()
{
    DATAWINDOW::VERTICALSCROLL();
    TIMER();
}
