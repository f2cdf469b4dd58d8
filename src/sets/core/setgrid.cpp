/*
 * Lays out the 80 set-grid cells in canvas pixels and places box specs, text lines and the
 * window's size within them. SetGridCells builds the cell list that SetGridHit scans, and
 * SpecRectInCell gives the rectangle in which SetGridTextLines places each line.
 */
#include "sets/core/setgrid.h"

#include "sets/core/setdata.h"

QList<GRIDRECT> SetGridCells(int y0)
{
    QList<GRIDRECT> cells;
    cells.reserve(SETBOXCOUNT);
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c)
        for (int p = 1; p <= COLUMNBOXES; ++p)
            cells << GRIDRECT{1 + GRIDSTEP * (p - 1), y0 - GRIDSTEP * c, GRIDCELL, GRIDCELL};
    return cells;
}

int SetGridHit(const QList<GRIDRECT>& cells, int x, int y)
{
    for (int k = 0; k < cells.size(); ++k)
        if (cells[k].CONTAINS(x, y))
            return k + 1;
    return 0;
}

GRIDRECT SelectionMark(const GRIDRECT& cell)
{
    return GRIDRECT{cell.X + 3, cell.Y + 3, cell.W - 6, cell.H - 6};
}

GRIDRECT SpecRectInCell(const QString& spec, const GRIDRECT& cell)
{
    // Truncated toward zero: x / 2.5 = 2x / 5 in whole numbers.
    auto scaled = [&](int first) { return SpecNumber(spec, first) * 2 / 5; };
    return GRIDRECT{scaled(52) + cell.X, scaled(57) + cell.Y, scaled(62), scaled(67)};
}

QList<TEXTLINEPOS> SetGridTextLines(const QList<int>& widths, int lineHeight, const GRIDRECT& rect, QChar align)
{
    QList<TEXTLINEPOS> out;
    const int n = int(widths.size());
    for (int i = 1; i <= n; ++i) {
        const int w = widths[i - 1];
        const int x = AlignedLineX(align, rect.X, rect.W, w);
        const int y = rect.Y + rect.H - lineHeight * i;
        // The n > 1 test lets a lone line through even when it sits below Y + 2.
        if (n > 1 && y < rect.Y + 2)
            break;
        out << TEXTLINEPOS{x, y};
    }
    return out;
}

int AlignedLineX(QChar align, int x, int width, int lineWidth)
{
    if (align == QLatin1Char('C'))
        return x + width / 2 - lineWidth / 2;
    if (align == QLatin1Char('R'))
        return x + width - lineWidth - 3;
    return x + 3;
}

SETWINDOWFIT FitSetWindow(int canvasWidth, int canvasHeight, int wantedWidth, int wantedHeight)
{
    SETWINDOWFIT fit;
    fit.LBSBAR = wantedWidth > canvasWidth;
    fit.WIDTH = fit.LBSBAR ? canvasWidth : wantedWidth;
    fit.LRSBAR = wantedHeight > canvasHeight;
    fit.HEIGHT = fit.LRSBAR ? canvasHeight : wantedHeight;
    return fit;
}
