// The arithmetic of the inch-based print helpers _PRNC, _PRNL, _PRNR and
// _LINL: positions in inches (x from the left, y up from the bottom of the
// printable area) turned into printer dots, each product cut to whole dots.
// The drawing itself (font, text object, pen) is the printer layer's.
#pragma once

// Where a text goes: its start (left edge) and baseline point in dots, y up,
// and the edge the helper returns, in inches.
struct INCHTEXT {
    int X = 0;
    int Y = 0;
    double EDGE = 0.0;
};

// textWidth: the text's width in dots in the chosen font (GETTXLEN).
INCHTEXT PRNCPOS(double x, double y, int dpiX, int dpiY, int textWidth);   // centred on x; right edge
INCHTEXT PRNLPOS(double x, double y, int dpiX, int dpiY, int textWidth);   // starts at x; right edge
INCHTEXT PRNRPOS(double x, double y, int dpiX, int dpiY, int textWidth);   // ends at x; left edge

// A horizontal rule from (X1, Y) to (X2, Y) in dots, WIDTH dots thick.
struct INCHLINE {
    int X1 = 0;
    int X2 = 0;
    int Y = 0;
    int WIDTH = 1;
};

// penWidth 0 (or less) draws a 1-dot rule. The start and the length are cut
// to dots separately and added.
INCHLINE LINLPOS(double x, double y, double length, int dpiX, int dpiY, int penWidth = 0);

// The font weight the text helpers set: bold 700, else normal 400 (never light).
int PrnWeight(bool bold);
