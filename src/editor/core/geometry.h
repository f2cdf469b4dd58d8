// Selection band, handles, moving and resizing on the card canvas (design
// pixels, origin bottom-left, y upwards), and the position and size text of
// the status bar.
//
// The band is drawn 2 pixels outside the selected control; five 4 x 4
// handles straddle its edges. A left press arms a drag kind (NRECTNUM); each
// drag step moves the band only; the release gives the control the band's
// box less 2 pixels on every side.
#pragma once

#include "layout/descriptor.h"

#include <QPoint>
#include <QString>

#include <optional>

// The drag kinds of NRECTNUM.
enum DRAGKIND {
    DRAGNONE = 0,
    DRAGMOVE = 1,    // inside the band
    DRAGTOP = 2,     // top handle: the top edge follows
    DRAGRIGHT = 3,   // right handle
    DRAGCORNER = 4,  // top-right corner handle: top and right edges follow
    DRAGBOTTOM = 5,  // bottom handle
    DRAGLEFT = 6,    // left handle
};

constexpr int HANDLESIZE = 4;
// An object is never made smaller than this by a resize (its band: + 4).
constexpr int MINOBJECTSIZE = 4;

// The band of a control: 2 pixels outside it on every side.
CANVASBOX SelectionBand(const CANVASBOX& control);
// The box repainted when the band is removed or moves away: the band grown
// by 2 pixels on every side.
CANVASBOX BandRepaintBox(const CANVASBOX& band);

// The five handles of a band (ORECTT, ORECTR, ORECTB, ORECTL, ORECTD).
struct BANDHANDLES {
    CANVASBOX TOP, RIGHT, BOTTOM, LEFT, CORNER;
};
BANDHANDLES Handles(const CANVASBOX& band);

// What a left press on an existing band arms: the handles tested in the order
// top, right, corner, bottom, left, then the band itself (a move); DRAGNONE
// when the point is outside. grab: the origin of the handle or of the band.
struct PRESSHIT {
    DRAGKIND KIND = DRAGNONE;
    QPoint GRAB;
};
PRESSHIT PressOnBand(const CANVASBOX& band, QPoint point);

// The pointer over a band's handles: "IDC_SIZET" top and bottom, "IDC_SIZER"
// right and left, "IDC_SIZEDUR" the corner (tested top, right, bottom, left,
// corner); empty elsewhere.
QString HandleCursor(const CANVASBOX& band, QPoint point);

// One drag step. kind, grab origin, band size at the press (startSize W0 x
// H0), press point and pointer; band: the band before the step; canvas
// NENDX x NTOPY; margin NMARGIN. Gives the new band, or none when the pointer
// is outside the kind's condition (the band stays).
// The band stays on the canvas; a resize never makes the object smaller than
// MINOBJECTSIZE each way nor places it below y 0. A move (its grab origin is
// the band's origin at the press) never takes the band's top or right edge
// off the canvas, so its handles stay in reach: a band taller or wider than
// the canvas is held there by its top or right edge. It takes the band no
// further left or down than the canvas's edge, or than where the band
// started when it started beyond it: a drag and back puts it where it was.
struct DRAGSTEP {
    DRAGKIND KIND = DRAGNONE;
    QPoint GRAB;
    int STARTW = 0;
    int STARTH = 0;
    QPoint PRESS;
};
std::optional<CANVASBOX> DragBand(const DRAGSTEP& drag, QPoint pointer, const CANVASBOX& band, int nendx, int ntopy,
                                  int margin = 0);

// The release: the control's new box from the band (a move keeps the
// control's size; a resize takes the band's size less 4, the bottom and left
// handles also its origin plus 2). A resized object is at least
// MINOBJECTSIZE each way. The box is where the drag put the band: an object
// taller than the canvas keeps its top on the canvas (its bottom then lies
// below y 0), as the drag held it.
CANVASBOX ReleaseBox(DRAGKIND kind, const CANVASBOX& band, const CANVASBOX& control);

// "Position: " x " , " y "  Size: " width " , " height, in inches of the
// printed form, from the band (SUBW and SUBH of the format record):
// x = SUBW (bx + 2) / NENDX, y = SUBH (NTOPY - (by + 2)) / NTOPY (the distance
// from the card's top down to the object's bottom), width = SUBW (bw - 6) /
// NENDX and height = SUBH (bh - 6) / NTOPY (the control's size less 2), each
// with three decimals. Empty when the canvas has no size.
QString PositionSizeText(const CANVASBOX& band, double subw, double subh, int nendx, int ntopy);

// The edge band of the canvas painting: w = NENDX / SUBW / 4 (a quarter inch
// of the printed form in design pixels, whole pixels) and h = w / 2; 0 when
// the form has no width.
struct EDGEBAND {
    int W = 0;
    int H = 0;
};
EDGEBAND EdgeBand(int nendx, double subw);
// The band's grey (red, green and blue alike), and the colour of the window
// around the canvas: clearly darker, so that the band reads as the card's
// own edge and not as the window behind it.
constexpr int EDGEBANDGREY = 242;
constexpr int LAYOUTSURROUNDRED = 112, LAYOUTSURROUNDGREEN = 112, LAYOUTSURROUNDBLUE = 120;
// Pixels of that colour always shown on each side of the canvas, the window
// made that much larger, so that the band stands out on all four sides.
constexpr int LAYOUTSURROUNDMARGIN = 4;
