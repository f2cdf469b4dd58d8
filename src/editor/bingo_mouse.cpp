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

// Turns a CANVASBOX into the QRect that the repaint calls take.
QRect Box(const CANVASBOX& b)
{
    return QRect(b.X, b.Y, b.W, b.H);
}

} // namespace

// Repaints the old band's area when one is given and then the current band's area, so a moved band
// leaves no trace; with nullopt only the current band is drawn.
void BINGO::bandChanged(const std::optional<CANVASBOX>& before)
{
    if (before)
        REPAINTBOUNDINGBOX(Box(BandRepaintBox(*before)));
    if (edit_.ORECT)
        REPAINTBOUNDINGBOX(Box(BandRepaintBox(*edit_.ORECT)));
}

void BINGO::SETRECT(WINDOW* control)
{
    // Null or hidden controls are ignored, which leaves any earlier band in place.
    if (!control || !control->ISVISIBLE())
        return;
    // The band comes from the control's box and the handles from the band, so all three stay
    // consistent with OSELEDIT.
    edit_.ORECT = SelectionBand(ControlBox(control));
    edit_.OHANDLES = Handles(*edit_.ORECT);
    edit_.OSELEDIT = control;
    bandChanged(std::nullopt);
}

void BINGO::SHOWPOSITION()
{
    // Shows nothing unless there is both a band and a selected control.
    if (!edit_.ORECT || !edit_.OSELEDIT)
        return;
    showPositionText(PositionSizeText(*edit_.ORECT, model_.FORMAT.SUBW, model_.FORMAT.SUBH, model_.NENDX, model_.NTOPY));
}

void BINGO::showPositionText(const QString& text)
{
    // The text is kept in positionText_ even when there is no shell or status bar to show it.
    positionText_ = text;
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        if (STATUSBAR* bar = shell->GETSTATUSBAR())
            bar->CONTROLTEXT(text);
    }
}

void BINGO::showMenu(MENU* menu)
{
    // The new menu replaces the one held in menu_, and it becomes the context menu before it pops
    // up.
    menu_.reset(menu);
    CONTEXTMENU(menu);
    menu->SHOWASPOPUP(this);
}

void BINGO::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONDOWN(e);
    const QPoint p = e.POSITION;
    // The press point is kept for the drag steps; OADPOINT defaults to 100 above NTOPY at x 0, and
    // a right press while editing the layout replaces it with the press point.
    edit_.OMDPOINT = p;
    edit_.OADPOINT = QPoint(0, model_.NTOPY - 100);
    edit_.NRECTNUM = 0;

    if (e.ISLEFTBUTTON() && edit_.LEDLAY) {
        // A press on the band arms a move or a resize; one outside it ends
        // the selection.
        auto arm = [this, p] {
            if (!edit_.ORECT)
                return;
            edit_.ORECTSIZ = QSize(edit_.ORECT->W, edit_.ORECT->H);
            const PRESSHIT hit = PressOnBand(*edit_.ORECT, p);
            if (hit.KIND == DRAGNONE) {
                REMOVEBAND();
                return;
            }
            edit_.ODRAGORI = hit.GRAB;
            edit_.NRECTNUM = hit.KIND;
        };
        // The first arm tests the existing band. If the press missed it, REMOVEBAND has cleared
        // ORECT, so the object under the point is selected and arm runs again, and the same press
        // can start dragging it.
        arm();
        if (!edit_.ORECT) {
            WINDOW* o = __GETOBJECTBYPOINT(p);
            if (o && !IsPlainPicture(o) && IsPictureControl(o)) {
                // A frame picture comes to the front before it is selected.
                edit_.OSELEDIT = o;
                MOVETOFRONT();
            }
            // The object under the point is looked up again after MOVETOFRONT, since the stacking
            // may have changed.
            if ((o = __GETOBJECTBYPOINT(p)))
                SETRECT(o);
            arm();
        }
        SHOWPOSITION();
        return;
    }
    if (e.ISLEFTBUTTON() && edit_.LTEDIT) {
        // A rotatable text opens its edit dialog at once.
        if (auto* d = dynamic_cast<DECONTROL*>(__GETOBJECTBYPOINT(p))) {
            edit_.OSELEDIT = d;
            DESCEDIT();
        }
        return;
    }
    // From here on, only right presses are handled; other buttons do nothing more.
    if (!e.ISRIGHTBUTTON())
        return;

    if (edit_.LEDLAY) {
        edit_.OADPOINT = p;
        const bool onObject = __POINTINIMAGE() || __POINTINTEXT();
        const bool inside = edit_.ORECT && edit_.ORECT->CONTAINS(p.x(), p.y());
        WINDOW* sel = edit_.OSELEDIT.GET();
        const int n = __GETLAYOUTBYOBJECT(sel);
        const KINDCONTROL* selKind = KindControlOfControl(sel);
        // The menu is chosen from the mode, whether the press hit an object or the band, and the
        // menus that the selected object's kind allows.
        switch (RightPressMenu(edit_.NMODE, onObject, inside, selKind ? selKind->MENUS() : KINDMENUS{})) {
        case CANVASMENU::DAMENU: {
            auto* m = new DAMENU;
            for (const MENUITEMSTATE& s : DaMenuStates(model_.SLOTS.OUTOFOBJECTS(), record_.CFORMAT, __GETNUMBOARDS()))
                s.ENABLED ? m->ENABLEITEM(s.ID) : m->DISABLEITEM(s.ID);
            showMenu(m);
            break;
        }
        case CANVASMENU::IDMENU: {
            // The image commands act on OSELIMAGE, so the object under this menu is the one they
            // change.
            edit_.OSELIMAGE = sel;
            auto* m = new IDMENU;
            // Without a slot the menu shows without its check marks or removed items.
            if (n > 0) {
                const IMAGEMENUSTATE s = ImageMenuState(model_.SLOTS.AT(n).SPEC, __ISBACKGROUND());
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
            for (const MENUITEMSTATE& s : BMenuStates(record_.CFORMAT, __GETNUMBOARDS()))
                s.ENABLED ? m->ENABLEITEM(s.ID) : m->DISABLEITEM(s.ID);
            showMenu(m);
            break;
        }
        default: break;
        }
        return;
    }
    if (edit_.LTEDIT) {
        WINDOW* o = __GETOBJECTBYPOINT(p);
        if (dynamic_cast<DECONTROL*>(o)) {
            edit_.OSELEDIT = o;
            showMenu(new DEMENU);
        } else if (dynamic_cast<TNCONTROL*>(o)) {
            edit_.OSELEDIT = o;
            showMenu(new NMENU);
        }
        return;
    }
    // In preview mode, where neither layout nor text editing is on, every right press gets PMENU.
    showMenu(new PMENU);
}

void BINGO::MOUSEDRAG(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEDRAG(e);
    // A step counts only while the left button is held after a recorded press, with layout editing
    // on, a band present and a move or resize armed.
    if (!(e.BUTTONS & MOUSELEFT) || !edit_.OMDPOINT || !edit_.LEDLAY || !edit_.ORECT || edit_.NRECTNUM == DRAGNONE)
        return;
    // A card grid stays where it is when CardGridsMove refuses for this format.
    if (dynamic_cast<BCONTROL*>(edit_.OSELEDIT.GET()) && !CardGridsMove(record_.CFORMAT))
        return;
    DRAGSTEP drag;
    drag.KIND = DRAGKIND(edit_.NRECTNUM);
    drag.GRAB = edit_.ODRAGORI.value_or(QPoint(edit_.ORECT->X, edit_.ORECT->Y));
    drag.STARTW = edit_.ORECTSIZ.width();
    drag.STARTH = edit_.ORECTSIZ.height();
    drag.PRESS = *edit_.OMDPOINT;
    // Only the band moves while dragging; the control and its descriptor wait for the release. A
    // nullopt band means the step changes nothing.
    const std::optional<CANVASBOX> band = DragBand(drag, e.POSITION, *edit_.ORECT, model_.NENDX, model_.NTOPY, edit_.NMARGIN);
    if (!band)
        return;
    edit_.LCHANGE = true;
    const std::optional<CANVASBOX> before = edit_.ORECT;
    edit_.ORECT = band;
    edit_.OHANDLES = Handles(*band);
    bandChanged(before);
    SHOWPOSITION();
}

void BINGO::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONUP(e);
    // The pointer resets on every release, whichever button it was.
    POINTER(QString());
    WINDOW* c = edit_.OSELEDIT.GET();
    // A release writes back what the drag made: a plain click (the band
    // where the press found it) changes nothing stored.
    if (edit_.LEDLAY && edit_.ORECT && edit_.NRECTNUM != DRAGNONE && e.ISLEFTBUTTON() && c &&
        *edit_.ORECT != SelectionBand(ControlBox(c))) {
        // ReleaseBox derives the control's final box from the drag kind, the band and the
        // control's current box; the stored geometry is rewritten only when the control has a
        // layout slot.
        const CANVASBOX box = ReleaseBox(DRAGKIND(edit_.NRECTNUM), *edit_.ORECT, ControlBox(c));
        c->ORIGIN(QPoint(box.X, box.Y));
        c->SIZE(QSize(box.W, box.H));
        c->INVALIDATE();
        if (const int n = __GETLAYOUTBYOBJECT(c))
            model_.SLOTS.SETGEOMETRY(n, box);
        // The band follows the control where the release held it back.
        const std::optional<CANVASBOX> before = edit_.ORECT;
        // The band is rebuilt from the box that was applied, since the release may have held the
        // control back from where the band ended.
        edit_.ORECT = SelectionBand(box);
        edit_.OHANDLES = Handles(*edit_.ORECT);
        bandChanged(before);
        __REDRAW();
        SHOWPOSITION();
    }
    // The drag is disarmed on every release, so another drag needs a new press.
    edit_.ODRAGORI.reset();
    edit_.NRECTNUM = DRAGNONE;
}

void BINGO::MOUSEMOVE(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEMOVE(e);
    QString cursor;
    // The pointer stays empty, which resets it, unless the mouse is over the band's handles.
    if (edit_.LEDLAY && edit_.ORECT && edit_.OHANDLES)
        cursor = HandleCursor(*edit_.ORECT, e.POSITION);
    POINTER(cursor);
}

void BINGO::TIMER()
{
    if (edit_.LEDLAY && edit_.ORECT)
        bandChanged(std::nullopt);
}

void BINGO::VERTICALSCROLL()
{
    DATAWINDOW::VERTICALSCROLL();
    // After scrolling, TIMER redraws the band at its new place on screen.
    TIMER();
}
