// What the caller's call lists compute without a printer: where each line,
// row and heading of the session's call list and of the complete randomized
// call list goes (inches from the left and bottom edges of the printable
// area), the complete list's call order, and the values of one set item
// that a call-list square draws.
#pragma once

#include "sets/core/setdata.h"

#include <QList>
#include <QPair>
#include <QString>

// ---------------------------------------------------------------------------
// The session's call list: the lines of the list of called items, numbered,
// in two columns a page. The heading of a page of printable height H: the
// title "Bingo Call List" at H - 0.5, the date line 0.2 below, the rule 0.05
// below that, the first line 0.25 below the rule (centred texts on x 4.0,
// the rule from 0 to 8.0).
struct SESSIONLISTHEAD {
    double TITLEY = 0, DATEY = 0, RULEY = 0, TOPY = 0;
};
SESSIONLISTHEAD SessionListHead(double pageHeight);

// One printed line: its number (printed "n.  ", bold, right-aligned on X +
// 0.3), the text left-aligned at X + 0.3, its baseline at Y.
struct CALLLISTLINE {
    int NUMBER = 0;
    int PAGE = 1;
    double X = 0;
    double Y = 0;
};

// The lines 1 to count: from TOPY down by 0.187; when y falls below 0.4 the
// next line starts the second column (x 4.25) at TOPY, and when that column
// is full too, the first column of the next page (which repeats the heading),
// so no line is ever lost below the page.
QList<CALLLISTLINE> SessionListLines(int count, double pageHeight);

// ---------------------------------------------------------------------------
// The complete randomized call list: numbered rows of a header square and an
// item square, one inch each, in two columns a page, each page with the
// heading and a footer "Page " p " of " m.

// Heading of a page of printable height H: title at H - 0.5, "Complete for "
// + the set's name at H - 0.7, the date line at H - 0.9, the rule at H - 0.95,
// the bottom of the first row (TOPY) at H - 2.25; the footer at 0.3.
struct COMPLETELISTHEAD {
    double TITLEY = 0, SETY = 0, DATEY = 0, RULEY = 0, TOPY = 0;
};
COMPLETELISTHEAD CompleteListHead(double pageHeight);
constexpr double COMPLETEFOOTERY = 0.3;

// One row: its number (printed "n.  ", bold, right-aligned on X + 0.3 at Y +
// 0.3), the header square from X + 0.5 and the item square from X + 1.5, each
// one inch wide from Y up.
struct COMPLETEROW {
    int NUMBER = 0;
    int PAGE = 1;
    double X = 0;
    double Y = 0;
};
struct COMPLETELAYOUT {
    QList<COMPLETEROW> ROWS;
    int PAGES = 1;   // the m of every footer
};
// Rows 1 to count from TOPY down by 1 inch; a row whose bottom would fall
// below 0 starts the second column at TOPY (x 4.25), and a full second
// column a new page while rows remain. The page count is fixed at the first
// page break as ceil(count / rows a page); 1 when every row fits on one page.
COMPLETELAYOUT CompleteListRows(int count, double pageHeight);

// The footer text of page p of m.
QString CompleteListFooter(int page, int pages);

// "Complete for " + the set's name trimmed at both ends.
QString CompleteListSetLine(const QString& setName);

// The complete list's call order before its shuffle: {column, position} of
// every usable item (_BOXVALID), column by column, items 1 to 15.
QList<QPair<int, int>> CompleteCallOrder(const SETCOLUMNS& cols);

// ---------------------------------------------------------------------------
// The values of one set item a call-list square draws. Each returns the
// value only when both it and the BOXSPEC that goes with it are not empty; ""
// otherwise and for a column outside 1 to 5 or a position outside 1 to 16.
// The header accessors always read position 1 (the column header).
QString CallListTextSpec(const SETCOLUMNS& cols, int column, int position);
QString CallListText(const SETCOLUMNS& cols, int column, int position);
QString CallListImageSpec(const SETCOLUMNS& cols, int column, int position);
QString CallListImage(const SETCOLUMNS& cols, int column, int position);
QString CallListHeaderTextSpec(const SETCOLUMNS& cols, int column);
QString CallListHeaderText(const SETCOLUMNS& cols, int column);
