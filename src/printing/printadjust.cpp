// The printer adjustments dialog PRINTADJUST.
#include "printing/printadjust.h"

#include "platform/draw/draw.h"
#include "printing/core/composition.h"
#include "printing/core/placement.h"

namespace {

// Spinners and the boxes that show their values.
const QString kAcross = QStringLiteral("HORIZONTALSPINNER1");
const QString kUp = QStringLiteral("VERTICALSPINNER1");
const QString kScale = QStringLiteral("VERTICALSPINNER2");
constexpr int kAcrossBox = 102;
constexpr int kUpBox = 104;
constexpr int kScaleBox = 109;

// The diagram's corner in the canvas (origin bottom-left, y up) and the
// reference rectangle; the area repainted covers the largest scaled one.
const QPoint kDiagramCorner(320, 190);
const QSize kReference(40, 60);
// This is larger than the reference so that it covers every scaled rectangle a spinner value can
// produce.
const QSize kRepaintArea(50, 74);

} // namespace

PRINTADJUSTOUTCOME RunPrintAdjust(WINDOW* owner, const PRINTADJUSTINPUT& in)
{
    // OUTCOME is read after SHOW returns; unless OK was pressed, the fields still hold the input
    // values.
    const auto dialog = MAKEOWNED<PRINTADJUST>(owner, in);
    dialog->SHOW();
    return dialog->OUTCOME();
}

PRINTADJUST::PRINTADJUST(WINDOW* owner, const PRINTADJUSTINPUT& in)
    : DIALOGWINDOW(owner, QStringLiteral("PrintAdjustDlg"), true)
{
    // These fields keep the input until OK copies the spinner values into them, so a Cancel
    // reports the values it was opened with.
    NADJH = in.NHADJ;
    NADJV = in.NVADJ;
    NADJS = in.NSADJ;
    // The spinners take the ranges the print run applies, so that a stored
    // adjustment the run uses is shown as it is and kept by OK.
    const struct { const QString& name; int range; int value; } spinners[] = {
        {kAcross, MAXOFFSETADJ, NADJH}, {kUp, MAXOFFSETADJ, NADJV}, {kScale, MAXSCALEADJ, NADJS}};
    for (const auto& s : spinners) {
        // A missing spinner is skipped, and its field keeps the input value.
        if (auto* spin = CONTROLNAMED<SPINNER>(s.name)) {
            spin->RANGE(-s.range, s.range);
            spin->VALUE(s.value);
        }
    }
    SHOWTEXT(kAcrossBox);
    SHOWTEXT(kUpBox);
    SHOWTEXT(kScaleBox);
    // The diagram starts from the scale spinner's value when that spinner exists, otherwise from
    // the stored scale.
    const DIAGRAMSIZE d = ScaledDiagram(CONTROLNAMED<SPINNER>(kScale) ? CONTROLNAMED<SPINNER>(kScale)->VALUE() : NADJS);
    scaled_ = QRect(kDiagramCorner, QSize(d.W, d.H));
    if (CONTROL* format = CONTROLBYNAME(QStringLiteral("FIXEDTEXT5")))
        format->TEXTVALUE(in.FODE.trimmed());
    // The save box starts unticked at every opening, so LUPDT becomes true only if the user ticks
    // it before OK.
    if (auto* save = CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1")))
        save->CHECKED(false);
}

PRINTADJUSTOUTCOME PRINTADJUST::OUTCOME() const
{
    PRINTADJUSTOUTCOME out;
    out.RESULT = RESULT();
    out.NADJH = NADJH;
    out.NADJV = NADJV;
    out.NADJS = NADJS;
    out.LUPDT = LUPDT;
    return out;
}

QRect PRINTADJUST::REFERENCERECT() const { return QRect(kDiagramCorner, kReference); }

void PRINTADJUST::SHOWTEXT(int box)
{
    // Any id other than the across or up box falls through to the scale spinner and scale text.
    const QString& spinner = box == kAcrossBox ? kAcross : box == kUpBox ? kUp : kScale;
    const ADJUSTBOX kind = box == kAcrossBox ? ADJUSTBOX::HORIZONTAL
                         : box == kUpBox     ? ADJUSTBOX::VERTICAL
                                             : ADJUSTBOX::SCALE;
    auto* spin = CONTROLNAMED<SPINNER>(spinner);
    if (CONTROL* text = CONTROLBYID(box))
        text->TEXTVALUE(AdjustText(kind, spin ? spin->VALUE() : 0));
}

void PRINTADJUST::CONTROLNOTIFY(const CONTROLEVENT& e)
{
    // The base class sees every notification first; only value changes are handled here.
    DIALOGWINDOW::CONTROLNOTIFY(e);
    if (e.NOTIFY != NOTIFYVALUECHANGE)
        return;
    const QString name = e.NAME.toUpper();
    if (name == kAcross)
        HORIZONTALSPIN();
    else if (name == kUp || name == kScale)
        VERTICALSPIN();
}

void PRINTADJUST::HORIZONTALSPIN()
{
    SHOWTEXT(kAcrossBox);
}

void PRINTADJUST::VERTICALSPIN()
{
    SHOWTEXT(kUpBox);
    SHOWTEXT(kScaleBox);
    auto* spin = CONTROLNAMED<SPINNER>(kScale);
    const DIAGRAMSIZE d = ScaledDiagram(spin ? spin->VALUE() : 0);
    scaled_ = QRect(kDiagramCorner, QSize(d.W, d.H));
    // A fixed area anchored at the diagram corner is repainted, so a shrinking rectangle's old
    // frame is erased too.
    REPAINTBOUNDINGBOX(QRect(kDiagramCorner, kRepaintArea));
}

void PRINTADJUST::EXPOSE(DC& dc)
{
    DIALOGWINDOW::EXPOSE(dc);
    // The y flip uses the canvas height; for example, with h 300 the reference (320, 190, 40 by
    // 60) becomes rows 50 to 110.
    const int h = CANVASAREA().height();
    // A null brush fills nothing, so only the outlines are drawn.
    const BRUSH hollow{BS_NULL, RGBCOLOR(255, 255, 255)};
    const BRUSH oldBrush = dc.SelectBrush(hollow);
    // Boxes given bottom-left, y up; the surface counts y downwards.
    const auto frame = [&](const QRect& r, const PEN& pen) {
        const PEN old = dc.SelectPen(pen);
        dc.Rectangle(r.left(), h - r.top() - r.height(), r.left() + r.width(), h - r.top());
        dc.SelectPen(old);
    };
    frame(REFERENCERECT(), PEN{PS_SOLID, 2, RGBCOLOR(0, 0, 0)});
    // The scaled frame is drawn after the reference, in white and 1 dot wide, over it.
    frame(scaled_, PEN{PS_SOLID, 1, RGBCOLOR(255, 255, 255)});
    dc.SelectBrush(oldBrush);
}

void PRINTADJUST::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    // Only OK reads the spinners; Cancel leaves the fields as they were opened.
    if (name == QLatin1String("PUSHBUTTON1")) {
        if (auto* s = CONTROLNAMED<SPINNER>(kAcross))
            NADJH = s->VALUE();
        if (auto* s = CONTROLNAMED<SPINNER>(kUp))
            NADJV = s->VALUE();
        if (auto* s = CONTROLNAMED<SPINNER>(kScale))
            NADJS = s->VALUE();
        // LUPDT is only ever set here, never cleared, and only when the save box is ticked.
        if (auto* save = CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1")); save && save->CHECKED())
            LUPDT = true;
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}
