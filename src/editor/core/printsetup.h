// The layout window's copy of its format record (APRINTS) and the
// adjustments written back to formats.dbf.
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
