// The box editor's mouse editing: selecting the text or the picture in
// "Select and Move", the selection frame with its five handles, moving and
// sizing by dragging the frame (the control follows once, at the release),
// the context menus of right presses, the pointer over the handles, and the
// painting of the canvas (the frame, and the box text in "Preview").
#include "sets/boxedit.h"

#include "platform/draw/draw.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "sets/core/boxfields.h"

namespace {

// A y-up rectangle of a canvas of height h as the drawing surface's y-down
// edges (left, top, right, bottom).
QRect DownRect(const QRect& r, int h)
{
    // For example, r at (10, 20), 30 wide and 40 high, on a canvas 300 high gets top 300 - 60 =
    // 240, giving QRect(10, 240, 30, 40).
    return QRect(r.x(), h - (r.y() + r.height()), r.width(), r.height());
}

QRect Grown(const QRect& r, int by)
{
    // Widens every side by `by`: a 10 by 10 rectangle at (5, 5) grown by 2 is 14 by 14 at (3, 3).
    return QRect(r.x() - by, r.y() - by, r.width() + 2 * by, r.height() + 2 * by);
}

// The pointers of the GUI layer's stock numbers the editing uses.
const QString kMovePointer = QStringLiteral("IDC_SIZEALL");   // stock pointer 3
const QString kRestPointer = QString();                      // stock pointer 6: the arrow

}  // namespace

QRect BINGOBOX::controlRect(const CONTROL* c) const
{
    return c ? QRect(c->ORIGIN(), c->SIZE()) : QRect();
}

void BINGOBOX::setControlRect(CONTROL* c, const QRect& r)
{
    if (!c)
        return;
    c->SIZE(r.size());
    c->ORIGIN(r.topLeft());
}

void BINGOBOX::repaintControlArea(const CONTROL* c)
{
    if (c)
        REPAINTBOUNDINGBOX(controlRect(c));
}

void BINGOBOX::repaintFrameArea(const QRect& frame)
{
    REPAINTBOUNDINGBOX(Grown(frame, 2));
}

void BINGOBOX::drawFrame()
{
    // The frame is painted by EXPOSE; ask for its area (handles included).
    if (LEDLAY && ORECT)
        REPAINTBOUNDINGBOX(Grown(*ORECT, 4));
}

// Draws a dotted black outline with no fill, then each handle as a white box edged in solid black,
// all flipped to y-down, and restores the old pen and brush.
void BINGOBOX::drawFrame(DC& dc)
{
    if (!LEDLAY || !ORECT)
        return;
    const int h = CANVASAREA().height();
    const PEN oldPen = dc.SelectPen(PEN{PS_DOT, 1, RGBCOLOR(0, 0, 0)});
    const BRUSH oldBrush = dc.SelectBrush(BRUSH{BS_NULL, 0});
    const QRect f = DownRect(*ORECT, h);
    dc.Rectangle(f.x(), f.y(), f.x() + f.width(), f.y() + f.height());
    dc.SelectPen(PEN{PS_SOLID, 1, RGBCOLOR(0, 0, 0)});
    dc.SelectBrush(BRUSH{BS_SOLID, RGBCOLOR(255, 255, 255)});
    for (const QRect& handle : HandlesOf(*ORECT).INDRAWORDER()) {
        const QRect d = DownRect(handle, h);
        dc.Rectangle(d.x(), d.y(), d.x() + d.width(), d.y() + d.height());
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void BINGOBOX::removeFrame()
{
    if (!ORECT)
        return;
    // The area is the frame plus 4 in size, grown by 4 on every side, so the outline and its
    // handles are both wiped after ORECT is cleared.
    const QRect area(ORECT->topLeft(), ORECT->size() + QSize(4, 4));
    ORECT.reset();
    REPAINTBOUNDINGBOX(Grown(area, 4));
}

void BINGOBOX::showPosition()
{
    if (ORECT)
        statusMessage(PositionText(*ORECT));
}

void BINGOBOX::SETRECT(CONTROL* control)
{
    // This does nothing while the control or this window is hidden, which is why SETUP's call
    // during its hidden rebuild leaves no frame.
    if (!control || !control->ISVISIBLE() || !ISVISIBLE())
        return;
    ORECT = FrameAround(controlRect(control));
    OSELEDIT = control;
    REPAINTBOUNDINGBOX(Grown(QRect(ORECT->topLeft(), ORECT->size() + QSize(2, 2)), 4));
}

void BINGOBOX::showDMenu(bool textItemByControl)
{
    // The menu is made anew on each call; 29143 is enabled only while there is no picture, and
    // 29144, when asked, only while there is no text field.
    menu_ = std::make_unique<MENU>(QStringLiteral("DMenu"));
    CONTEXTMENU(menu_.get());
    if (OOLEO1())
        menu_->DISABLEITEM(29143);
    else
        menu_->ENABLEITEM(29143);
    if (textItemByControl) {
        if (OEDIT1())
            menu_->DISABLEITEM(29144);
        else
            menu_->ENABLEITEM(29144);
    }
    menu_->SHOWASPOPUP(this);
}

void BINGOBOX::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONDOWN(e);
    const QPoint p = e.POSITION;
    OMDPOINT = p;
    OADPOINT = DefaultAddPoint(NTOPY);
    NRECTNUM = GRABNONE;

    // A left press first tests an existing frame for a grab; a press away from the frame and its
    // handles removes it, and the controls are then tested for a new selection.
    if (LEDLAY && e.ISLEFTBUTTON()) {
        if (ORECT) {
            ORECTSIZ = ORECT->size();
            ORECTORI = ORECT->topLeft();
            QPoint corner;
            const BOXGRAB grab = GrabAt(*ORECT, p, &corner);
            if (grab != GRABNONE) {
                // Only a move changes the pointer here; ODRAGORI keeps the corner that GrabAt
                // reports, which MOUSEDRAG needs before it will follow the pointer.
                if (grab == GRABMOVE)
                    POINTER(kMovePointer);
                ODRAGORI = corner;
                NRECTNUM = grab;
                showPosition();
            } else {
                const QRect old = *ORECT;
                ORECT.reset();
                repaintFrameArea(old);
            }
        }
        if (!ORECT) {
            CONTROL* hit = nullptr;
            // The picture is tested before the text field, so where the two overlap the press
            // selects the picture.
            if (ACONTROL* pic = OOLEO1(); pic && BoxContains(controlRect(pic), p))
                hit = pic;
            else if (BBMULTILINE* t = OEDIT1(); t && BoxContains(controlRect(t), p))
                hit = t;
            if (hit) {
                OSELEDIT = hit;
                SETRECT(hit);
                if (ORECT) {
                    drawFrame();
                    showPosition();
                }
            }
        }
    } else if (LEDLAY && e.ISRIGHTBUTTON()) {
        OADPOINT = OMDPOINT;
        CONTEXTMENU(nullptr);
        menu_.reset();
        ACONTROL* pic = OOLEO1();
        BBMULTILINE* txt = OEDIT1();
        const bool inControl = (pic && BoxContains(controlRect(pic), p)) || (txt && BoxContains(controlRect(txt), p));
        if (!ORECT) {
            if (!inControl)
                showDMenu(true);
        } else if (inControl) {
            if (BoxContains(*ORECT, p)) {
                if (pic && OSELEDIT.GET() == pic) {
                    OSELIMAGE = pic;
                    menu_ = std::make_unique<MENU>(QStringLiteral("IXMenu"));
                } else {
                    menu_ = std::make_unique<MENU>(QStringLiteral("TXMenu"));
                }
                CONTEXTMENU(menu_.get());
                menu_->SHOWASPOPUP(this);
            }
        } else {
            showDMenu(false);
        }
    } else if (LTEDIT && e.ISRIGHTBUTTON()) {
        CONTEXTMENU(nullptr);
        menu_.reset();
        if (ACONTROL* pic = OOLEO1(); pic && pic->ISVISIBLE() && BoxContains(controlRect(pic), p)) {
            OSELIMAGE = pic;
            pic->CONTEXTMENU(imenu_.get());
            imenu_->SHOWASPOPUP(pic);
        }
    }
    if (LEDLAY && ORECT)
        drawFrame();
}

void BINGOBOX::MOUSEDRAG(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEDRAG(e);
    // Dragging follows only a left button in Select and Move, with a frame shown and a drag origin
    // set by a press on a grab.
    if (!(e.BUTTONS & MOUSELEFT) || !LEDLAY || !ORECT || !ODRAGORI)
        return;
    const BOXCANVAS canvas{NENDX, NTOPY, LBSBAR};
    QRect next;
    if (NRECTNUM != GRABNONE
        && DragFrame(NRECTNUM, *ORECT, ORECTSIZ, *ODRAGORI, OMDPOINT, e.POSITION, canvas, &next)) {
        LCHANGE = true;
        const QRect before = *ORECT;
        ORECT = next;
        repaintFrameArea(before);
        drawFrame();
        showPosition();
    }
    // The timer is registered on every drag event, even when the frame did not move; TIMER then
    // redraws the frame.
    REGISTERTIMER(1, true);
}

// The control moves only here, to where ReleasedControl puts it for the grab; the old area is
// repainted, and a picture is invalidated so that it redraws.
void BINGOBOX::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONUP(e);
    POINTER(kRestPointer);
    if (LEDLAY && e.ISLEFTBUTTON() && ORECT && NRECTNUM != GRABNONE) {
        CONTROL* c = OSELEDIT.GET();
        if (c) {
            const QRect before = controlRect(c);
            const QRect after = ReleasedControl(NRECTNUM, before, *ORECT);
            setControlRect(c, after);
            if (auto* pic = dynamic_cast<ACONTROL*>(c))
                pic->INVALIDATE();
            REPAINTBOUNDINGBOX(before);
            // CTEXT follows the text field at once; the picture spec is brought up to date only
            // when SAVE reads the picture's rectangle.
            if (c == OEDIT1())
                CTEXT = SpecFromControl(CTEXT, controlRect(c));
        }
    }
    if (LEDLAY && ORECT)
        drawFrame();
    REGISTERTIMER(1, true);
    ODRAGORI.reset();
    NRECTNUM = GRABNONE;
}

void BINGOBOX::MOUSEMOVE(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEMOVE(e);
    POINTER(QString());
    if (LEDLAY && ORECT) {
        const QString over = PointerOverHandle(*ORECT, e.POSITION);
        if (!over.isEmpty())
            POINTER(over);
    }
}

void BINGOBOX::TIMER()
{
    DATAWINDOW::TIMER();
    if (LEDLAY && ORECT)
        drawFrame();
}

void BINGOBOX::EXPOSE(DC& dc)
{
    DATAWINDOW::EXPOSE(dc);
    // The box text is painted onto the canvas only in Preview, when neither mode flag is set; the
    // frame is drawn after it.
    if (!LEDLAY && !LTEDIT) {
        if (BBMULTILINE* t = OEDIT1())
            BLOCKSHOW(dc, t, 1);
    }
    drawFrame(dc);
}

void BINGOBOX::ALLSELECT()
{
    if (auto* t = dynamic_cast<MULTILINEEDIT*>(OSELEDIT.GET()))
        t->SELECTALL();
}

void BINGOBOX::CLEAR()
{
    if (auto* t = dynamic_cast<MULTILINEEDIT*>(OSELEDIT.GET()))
        t->CLEAR();
}
