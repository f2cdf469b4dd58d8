// The layout window's copy of its format record (APRINTS) and the two print
// helpers' rules: the adjustments written back to formats.dbf and the paper
// size of a sheet.
#pragma once

#include <QString>
#include <QStringList>

// The formats.dbf fields of APRINTS elements 1 to 32, in order: X1UP, Y1UP
// .. X10UP, Y10UP, FORI, FHIG, FWID, SUBH, SUBW, NSUB, SCAL, XDEV, YDEV, SDEV,
// FODE, FSCL.
const QStringList& AprintsFields();
// The element (1-based) of a field, 0 when APRINTS has none.
int AprintsElement(const QString& field);
// Elements the window reads by name.
namespace aprints {
constexpr int FORI = 21;
constexpr int FHIG = 22;
constexpr int FWID = 23;
constexpr int SUBH = 24;
constexpr int SUBW = 25;
constexpr int NSUB = 26;
constexpr int XDEV = 28;
constexpr int YDEV = 29;
constexpr int SDEV = 30;
constexpr int FODE = 31;
} // namespace aprints

// _UPDATEADJ writes these fields of the format record from these elements,
// in this order: SDEV (30), XDEV (28), YDEV (29).
struct ADJUSTFIELD {
    const char* FIELD;
    int ELEMENT;
};
const QList<ADJUSTFIELD>& AdjustmentFields();

// _SETPAPERSIZE: the sheet in tenths of a millimetre. A legal sheet (8.5 by
// 14 inches, upright or turned) is chosen as the standard legal paper; any
// other as a custom length and width.
struct PAPERCHOICE {
    bool LEGAL = false;
    int LENGTH = 0;   // tenths of a millimetre (custom sheets only)
    int WIDTH = 0;
    bool operator==(const PAPERCHOICE&) const = default;
};
PAPERCHOICE PaperChoice(int length, int width);
// The length and width handed to it for a sheet of FHIG x FWID inches:
// each times 254 as a whole number, swapped when printing landscape.
PAPERCHOICE SheetPaper(double fhig, double fwid, bool landscape);
