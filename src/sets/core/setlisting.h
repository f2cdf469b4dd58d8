// The set listing print-out of the set editor (PRINTIT) without its printer:
// what each page holds and where, in inches from the printable area's left
// and bottom edges. The listing prints what the editor holds, saved or not.
#pragma once

#include "sets/core/setdata.h"

#include <QList>
#include <QString>

// GETTEXTLINES: the text on one line: each line trimmed, joined with one
// blank, the whole trimmed; an empty text (or blank lines only) gives "".
QString GETTEXTLINES(const QString& text);

// "Bingo Set - " + the trimmed set name.
QString ListingTitle(const QString& setName);

// One row of the listing: box number n (printed "n.  ", bold, right-aligned
// at X0 + 0.5), the text on one line (left at X0 + 1.0) and the picture file
// name as stored (left at X0 + 2.5).
struct LISTINGROW {
    int BOX = 0;
    QString NUMBER;
    QString TEXT;
    QString IMAGE;
    int PAGE = 1;
    double X0 = 0;
    double Y = 0;
};

// The heading positions of a page of printable height P: title at T = P - 0.5
// (centred on x 4.0), date line at T - 0.2, rule at T - 0.25 from 0 to 8.0,
// column headings "Box #", "Test", "Image" at T - 0.5 (x 0.1, 1.0, 2.5 and
// 4.35, 5.25, 6.75).
struct LISTINGHEAD {
    double TITLEY = 0, DATEY = 0, RULEY = 0, HEADINGY = 0;
};
LISTINGHEAD ListingHead(double pageHeight);

// The 80 rows: from y = T - 1.0 down by 0.187; when y falls below 0.4 the
// rows go on at the top of the right-hand block (x0 = 4.25), and when that
// block is full too, on the left-hand block of the next page (which repeats
// the headings). The number of pages is the PAGE of the last row.
QList<LISTINGROW> ListingRows(const SETCOLUMNS& cols, double pageHeight);

// The quick-help page of the set editor.
inline QString SetQuickHelpFile(bool newSet)
{
    return newSet ? QStringLiteral("qhfiles\\bingo_sets_New.rtf") : QStringLiteral("qhfiles\\bingo_sets_Open.rtf");
}
