// Reading a set's five column records from bsets.dbf into the columns and
// writing them back (the set editor's GETSET, SAVE, SAVCOL, COPYSET, SAVEAS).
//
// The column record of set s and column c is the first visible record whose
// trimmed SETN is s as a whole name and whose SETC is the digit c; names are
// compared as tables/lookups.h does (exact letter case first, then the one set
// that matches ignoring case; a write never takes a name several sets share
// ignoring case).
//
// A column record holds 64 fields of the columns: THD, TTH, IHD, ITH for the
// header and TOn, TTn, IMn, ITn for item n. Values go in and out unchanged
// (the engine pads a spec to 72 columns), so a set read and saved without a
// change stays byte-identical.
#pragma once

#include "sets/core/setdata.h"

#include <QString>

class DBSERVER;

// GETSET: the set as read, shared and read-only.
struct LOADEDSET {
    SETCOLUMNS COLUMNS;            // columns without a record stay empty
    int FOUND = 0;                 // column records found (0-5)
    int XSIZE = 0;                 // XSIZ of column 1 (box count of an incomplete set)
    bool LLOCK = false;            // SETX of column 1 is exactly "1": a Standard set
    bool OPENED = false;           // bsets.dbf could be opened
};
LOADEDSET GETSET(const QString& name);

// The 64 fields of one column record, read from / written to the current record.
void GETCOL(SETCOLUMN& column, const DBSERVER& bsets);
bool SAVCOL(const SETCOLUMN& column, DBSERVER& bsets);

// SAVE, after the question "Save set" / "Save all changes to this Bingo set?"
// was answered (the window asks): finds and locks the five records of the
// set `name`, then writes the columns over them as one change, all or
// nothing, and commits. True when all five were written. Otherwise nothing
// was written (the files keep their bytes), a warning is shown (ShowWarning)
// and the result is false: bsets.dbf could not be opened ("Set not saved" /
// "The sets table bsets.dbf could not be opened."), fewer than five column
// records were found and locked ("Set not saved" / "Only n of the five
// columns of the set could be found and locked; the set was left as it
// was."), or a write failed ("Set not saved" / "The set could not be written
// to bsets.dbf; it was left as it was.", with the cause). The window beeps
// on success.
bool SAVESET(const QString& name, const SETCOLUMNS& cols);

// COPYSET after the completeness test and the new-name dialog: appends five
// records (SETC "1" to "5", SETN the trimmed new name cut to 25 characters)
// and writes the columns into them (SAVEAS). The result is the set as read
// back (the window's new columns, XSIZE and LLOCK) when all five records were
// appended and written; the window takes the new name only then. On failure a
// warning is shown ("Set not copied" / ...), and records already appended are
// removed again, so no partial set remains.
struct COPYRESULT {
    bool OK = false;
    QString CSETN;                 // the new set's name as stored
    LOADEDSET SET;                 // read back from the table
};
COPYRESULT COPYSET(const QString& newName, const SETCOLUMNS& cols);
