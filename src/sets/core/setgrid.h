// The set grid of the set editor (and of the called-items board): 5 strips,
// B at the top, of 16 cells of 60 x 60 pixels, the header cell at the left;
// neighbouring cells and strips share their border line (steps of 59), the
// first cell starts at x = 1. Positions are pixels of the window's canvas,
// origin at the bottom-left, y upwards; a rectangle is its bottom-left
// corner and its size.
#pragma once

#include <QList>
#include <QString>

struct GRIDRECT {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const GRIDRECT&) const = default;
    // The pixels x..x+w-1 and y..y+h-1: a point on a shared border line lies
    // in both cells.
    bool CONTAINS(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
};

constexpr int GRIDCELL = 60;
constexpr int GRIDSTEP = 59;
constexpr int SETEDITORWIDTH = 954;    // NENDX: the set editor's wanted width
constexpr int SETEDITORHEIGHT = 373;   // NTOPY: its wanted height

// The grid's top line Y0 in the set editor: the canvas top less the tool bar,
// the status bar and 1. (The called-items board: canvas top - 1.)
inline int SetEditorGridTop(int canvasTop, int toolBarHeight, int statusBarHeight)
{
    return canvasTop - toolBarHeight - statusBarHeight - 1;
}

// ABOXS: the 80 cells in cell-index order for the top line y0; strip c has its
// bottom at y0 - 59 c, cell p its left edge at 1 + 59 (p - 1).
QList<GRIDRECT> SetGridCells(int y0);

// The first cell (1-80) in cell-index order that contains the point, 0 when none.
int SetGridHit(const QList<GRIDRECT>& cells, int x, int y);

// The selection mark of a cell: inset 3 pixels, 54 x 54.
GRIDRECT SelectionMark(const GRIDRECT& cell);

// A box spec's rectangle in a cell at the grid's scale 1/2.5: x, y, width and
// height each divided by 2.5 and truncated, placed from the cell's corner
// (the picture control of IMAGELOAD and the text of SHOWTEXT).
GRIDRECT SpecRectInCell(const QString& spec, const GRIDRECT& cell);

// The lines of one box text as SHOWTEXT draws them: where each line goes and
// how many are drawn. `widths` are the drawn widths of the wrapped lines in
// the grid's font, `lineHeight` the height of "test" in it, `rect` the text's
// rectangle (SpecRectInCell), `align` column 72. Line i (1-based) starts at
// x = X + W/2 - w/2 ("C"), X + W - w - 3 ("R") or X + 3 (else), its lower-left
// corner at y = Y + H - lh * i; with more than one line, drawing stops before
// the first line whose y falls below Y + 2. A single line is always drawn.
struct TEXTLINEPOS { int X = 0, Y = 0; bool operator==(const TEXTLINEPOS&) const = default; };
QList<TEXTLINEPOS> SetGridTextLines(const QList<int>& widths, int lineHeight, const GRIDRECT& rect, QChar align);

// Where a line of a box text starts in a text rectangle at x of the given
// width: centred ("C", halves of width and line width rounded down), 3 units
// in from the right ("R") or from the left (anything else).
int AlignedLineX(QChar align, int x, int width, int lineWidth);

// At most this many characters of a wrapped line are drawn in the grid.
constexpr int GRIDLINECHARS = 254;

// The window's size and place in the main window's canvas (LOADFORM): the
// wanted size, or the canvas's width or height where the wanted one does not
// fit (the window then scrolls that way).
struct SETWINDOWFIT {
    int WIDTH = 0, HEIGHT = 0;
    bool LBSBAR = false;   // narrower than wanted: scrolls horizontally
    bool LRSBAR = false;   // lower than wanted: scrolls vertically
};
SETWINDOWFIT FitSetWindow(int canvasWidth, int canvasHeight, int wantedWidth = SETEDITORWIDTH,
                          int wantedHeight = SETEDITORHEIGHT);
