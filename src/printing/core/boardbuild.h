// The board builders and the board check, methods of the layout window that
// no menu reaches, as free functions over the set in use and the data folder:
//   ANALYZEPRINT      boards for the set from shared combinations -> boards.dbf
//   ANALYZESHORTSET   each column's own combinations          -> boards.dbf
//   ANALYZEGROUP      500 boards mixing every column's items   -> gboards.dbf
//   ANALYZEBOARDS     bboards52.dbf checked for shared rows and diagonals
//                                                              -> rowcheck.dbf
// The builders work in analyze.dbf (made with the board record when missing)
// and leave their index files (br1..br5, bd1..bd3, bc1..bc5, bs1 .ntx) in the
// data folder. Every table operation is checked; a failure is reported, never
// taken for success. Shuffles use the process-wide generator, never reseeded.
#pragma once

#include "printing/core/boardqueue.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// One usable set item as the builders see it.
struct BOARDITEM {
    QString TEXT;
    QString PICTURESPEC;
    QString PICTURE;
};
// ACOL1 .. ACOL5 of the set in use.
using BOARDCOLUMNS = std::array<QList<BOARDITEM>, 5>;

COLUMNCOUNTS ColumnCounts(const BOARDCOLUMNS& columns);

// True when the board value may stand on a board of the set: 0 (the centre),
// or an item of its column whose text or picture file name is not blank.
// False below 0, above 75 and beyond the column's items.
bool CHECKCOL(const BOARDCOLUMNS& columns, int value);

// Every five-number combination of 1..n, ascending, in lexicographic order.
using COMBINATION = std::array<int, 5>;
std::vector<COMBINATION> _GETCOLUMNARRAY(int n);

// The board values of the items a group set may use: text not blank, or
// picture spec and picture file both not blank; column 1 first.
QList<int> __GETGROUPSETNO(const BOARDCOLUMNS& columns);

// A line of a board (0-based fields) and its order-free key: the five values
// as two-digit numbers, sorted, joined ("0003173461").
using BOARDLINE = std::array<int, 5>;
QString LineKey(const BOARD& board, const BOARDLINE& line);

// Rows 1-5, diagonal from B1, diagonal from B5, corners, columns 1-5, with
// the index file and key text of each duplicate pass.
struct DUPLICATEPASS {
    const char* NAME;              // "Row1", ...
    const char* INDEX;             // "br1.ntx", ...
    BOARDLINE LINE;
};
const std::array<DUPLICATEPASS, 13>& DuplicatePasses();
QString PassKeyText(const DUPLICATEPASS& pass);   // "Sort5(StrZero(B1,2)+...)"

// The records of a board table of the data folder, packed first when asked
// (exclusive use for the time of the pack): EXISTS false when there is no
// such file; OK false with TEXT (the file and the cause) when it cannot be
// opened or packed, when its record count cannot be read (RECORDS is then
// no count: 0), or when the look at it failed (EXISTS then true: it is not
// called missing).
struct TABLECOUNT {
    bool EXISTS = false;
    bool OK = false;
    int RECORDS = 0;
    QString TEXT;
};
TABLECOUNT CountBoardTable(const QString& name, bool pack);

struct BUILDRESULT {
    bool OK = false;
    QString TITLE;                 // warning box when !OK
    QString TEXT;
    int GENERATED = 0;             // boards written before the filter
    int RECORDS = 0;               // boards in the result table
};

BUILDRESULT ANALYZEPRINT(const BOARDCOLUMNS& columns, bool setComplete);
BUILDRESULT ANALYZESHORTSET(const BOARDCOLUMNS& columns);
BUILDRESULT ANALYZEGROUP(const BOARDCOLUMNS& columns);

// The check. Writes to `out` (standard output when none), one value a line:
// the boards before, the boards deleted, every kept board's new SEQ, the
// boards kept. A board is deleted only when one of its rows or diagonals is
// held by a board kept before it (record order of rowcheck.dbf, which is SEQ
// order), so every group of equal lines keeps one live board unless each of
// its boards clashes elsewhere too.
struct CHECKRESULT {
    bool OK = false;
    QString TEXT;                  // why not
    int BEFORE = 0;
    int DELETED = 0;
    int KEPT = 0;
};
CHECKRESULT ANALYZEBOARDS(const std::function<void(const QString&)>& out = {});
