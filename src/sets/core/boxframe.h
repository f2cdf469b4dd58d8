// What the box editor BINGOBOX computes without a window: the selection
// frame and its five handles, the drag steps and the release of a move or a
// resize, the position text of the status bar, the place of a new field, the
// sizing of the window in the main window, and where the preview paints the
// lines of the box text.
//
// Coordinates are pixels of the box editor's canvas, one box unit to one
// pixel, origin at the canvas's bottom-left corner, y upwards. A rectangle is
// its bottom-left corner and its size (QRect's x, y, width and height).
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

// ---------------------------------------------------------------------------
// Selection frame and handles

// The frame around a control: 2 pixels out on every side.
QRect FrameAround(const QRect& control);
// The control a frame stands for: frame origin + (2, 2), frame size - (4, 4).
QRect ControlInFrame(const QRect& frame);

// What a left press grabbed (NRECTNUM): nothing, the frame (a move) or one
// of the handles.
enum BOXGRAB : int {
    GRABNONE = 0,
    GRABMOVE = 1,
    GRABTOP = 2,
    GRABRIGHT = 3,
    GRABCORNER = 4,    // the top-right corner
    GRABBOTTOM = 5,
    GRABLEFT = 6,
};

// The five 4 x 4 handles of a frame, in drawing order: top, right, bottom,
// left, top-right corner (ORECTT, ORECTR, ORECTB, ORECTL, ORECTD). Half
// pixels of an odd width or height are dropped.
struct BOXHANDLES {
    QRect TOP, RIGHT, BOTTOM, LEFT, CORNER;
    std::array<QRect, 5> INDRAWORDER() const { return {TOP, RIGHT, BOTTOM, LEFT, CORNER}; }
};
BOXHANDLES HandlesOf(const QRect& frame);
constexpr int HANDLESIDE = 4;

// Whether a point lies in a rectangle, its edges counting as inside.
bool BoxContains(const QRect& r, QPoint p);

// The handle a press grabs, tested in the order top, right, top-right
// corner, bottom, left; GRABMOVE when it lies in the frame but on no handle;
// GRABNONE outside. corner: the grabbed handle's bottom-left corner (the
// frame's origin for a move), which a drag moves from (ODRAGORI).
BOXGRAB GrabAt(const QRect& frame, QPoint p, QPoint* corner = nullptr);

// The pointer over a handle while no button is held, tested in the order
// top, right, bottom, left, top-right corner: "IDC_SIZET" (top, bottom),
// "IDC_SIZER" (right, left), "IDC_SIZEDUR" (corner); "" elsewhere.
QString PointerOverHandle(const QRect& frame, QPoint p);

// ---------------------------------------------------------------------------
// Dragging

// The canvas a field may be placed in (NENDX, NTOPY) and the band kept free
// at the bottom while the window scrolls sideways (LBSBAR).
struct BOXCANVAS {
    int NENDX = 150;
    int NTOPY = 205;
    bool LBSBAR = false;
};
// The band the horizontal scroll bar covers, kept free by a move and added
// to a picture's place while the bar is shown.
constexpr int SCROLLBARBAND = 17;

// One drag step: the frame as the pointer at `pointer` makes it, the press
// having been at `press` with the frame `sizeAtPress` (ORECTSIZ) and the
// grabbed corner `dragOrigin` (ODRAGORI); `frame` is the frame before the
// step. Returns false (frame unchanged) when the pointer fails the grab's
// guard or nothing is grabbed.
bool DragFrame(BOXGRAB grab, const QRect& frame, QSize sizeAtPress, QPoint dragOrigin, QPoint press,
               QPoint pointer, const BOXCANVAS& canvas, QRect* out);

// The control's rectangle after the release of a grab, from the frame.
// A move keeps the control's size; the top, right and corner handles keep
// its origin; the bottom and left handles take both from the frame.
QRect ReleasedControl(BOXGRAB grab, const QRect& control, const QRect& frame);

// "Position: " x (4 columns) "," y "  Size: " width (4 columns) "," height,
// of the control a frame stands for.
QString PositionText(const QRect& frame);

// ---------------------------------------------------------------------------
// New fields

// The bottom-left corner of a new 50 x 50 field at the add point: kept 6
// units off the right and top edges of the canvas.
QPoint NewFieldPlace(QPoint addPoint, int nEndX, int nTopY);
constexpr int NEWFIELDSIDE = 50;

// The add point after every press: (0, NTOPY - 100).
inline QPoint DefaultAddPoint(int nTopY) { return QPoint(0, nTopY - 100); }

// ---------------------------------------------------------------------------
// Window sizing (LOADFORM)

// The box editor's size and place in the main window's client area: the
// wanted 150 x 205, or the client's width or height where that does not fit
// (the window then scrolls that way), centred in the client area.
struct BOXWINDOWFIT {
    int WIDTH = 0, HEIGHT = 0;
    int X = 0, Y = 0;          // bottom-left corner in the client area
    bool LBSBAR = false;
    bool LRSBAR = false;
};
constexpr int BOXEDITORWIDTH = 150;
constexpr int BOXEDITORHEIGHT = 205;
BOXWINDOWFIT FitBoxWindow(int clientWidth, int clientHeight, int wantedWidth = BOXEDITORWIDTH,
                          int wantedHeight = BOXEDITORHEIGHT);
// NENDX and NTOPY once the window stands (as width and height): with a
// vertical scroll bar the wanted width less 24 and the height of the whole
// canvas (measured at the wanted height); otherwise the visible canvas's
// width (the wanted width when it scrolls sideways) and its height.
QSize BoxCanvasLimits(const BOXWINDOWFIT& fit, QSize canvas, int wholeCanvasHeight,
                      int wantedWidth = BOXEDITORWIDTH);

// ---------------------------------------------------------------------------
// Preview lines (BLOCKSHOW)

// Where the preview paints the lines of a text control at `control` (its
// bottom-left corner and size): line i (1-based) at y = Y + H - 4 - i lh,
// x = X + 3 (left), X + W - 3 - w ("R"), X + W/2 - w/2 ("C"), w/2 rounded
// down; the first line whose y falls below Y + 2 ends the painting.
// `widths` are the lines' drawn widths, `lineHeight` the height of "test".
QList<QPoint> PreviewLinePlaces(const QList<int>& widths, int lineHeight, const QRect& control, QChar align);
