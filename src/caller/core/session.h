// What the caller BINGOCALLER computes without a window: the session table
// bcalled.dbf (refilled at every opening, one record per usable box of the
// session's set, a pick's order, date and time), the list of called items
// read back in call order through bord.ntx, the called-item lines, and the
// shake's walk through the shuffled uncalled records.
#pragma once

#include "platform/dbf/dbf.h"
#include "sets/core/setdata.h"
#include "sets/core/setlisting.h"   // GETTEXTLINES

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The session table's file name in the data folder (its index on CORD is
// bord.ntx).
QString SessionTableName();      // "bcalled.dbf"

// The structure the session table comes with (SETNAME C25, COL N1, ROW N2,
// CALLED L, CORD N3, CDAT D, CTIM C8); the caller makes a missing table
// with it.
DBSTRUCTURE SessionStructure();

// _BOXVALID: column 1 to 5 and element 2 to 16 (element 1, the header, is
// never a box) with a non-blank text or picture file name.
bool _BOXVALID(const SETCOLUMNS& cols, int column, int element);

// One record of the session table.
struct SESSIONRECORD {
    int RECNO = 0;
    int COL = 0;
    int ROW = 0;
    bool CALLED = false;
    int CORD = 0;
    QDate CDAT;
    QString CTIM;
};

// The outcome of an operation on the session table; ERROR is the text the
// user is told when OK is false.
struct SESSIONRESULT {
    bool OK = false;
    QString ERROR;
    int RECORDS = 0;       // records written by a refill
};

// The refill at opening: the table (created with its known structure when
// it is missing) opened exclusively, emptied and given one record for every
// usable box, column by column, B first, items 1 to 15. Fails without
// reading or changing anything when the table cannot be opened exclusively
// or emptied, and fails when a record can not be written. ERROR is the one
// text the user is told: the engine shows no box of its own for the table
// (a refusal for sharing is told as another program's use, any other
// failure with its cause).
SESSIONRESULT RefillSession(const QString& setName, const SETCOLUMNS& cols);

// The record numbers whose CALLED is false, in record order (not shuffled).
// A record whose mark cannot be read is among them (its pick reads it again
// and refuses it while it cannot be read), and *unread (when given) says
// why, the file and the cause; so does a table that cannot be opened.
QList<int> UncalledRecords(QString* unread = nullptr);

// _GETCALLARRAY: the uncalled records shuffled once with the shared shuffle.
QList<int> _GETCALLARRAY();

// One record read shared; RECNO 0 when it cannot be reached.
SESSIONRECORD ReadSessionRecord(int recno);

// SETPICKED's write: CALLED true, CORD order, CDAT and CTIM (hh:mm:ss) of
// `when`. Fails (nothing written) when the table cannot be opened
// exclusively or the record cannot be reached or is already called; a
// write that fails (its flush to the disk included) is put back, and the
// error says so when that could only be left to the next opening.
SESSIONRESULT WritePick(int recno, int order, const QDateTime& when);

// UPLIST's read: the records with CORD above 0 and CALLED true, in CORD
// order through bord.ntx rebuilt in the data folder. A record that could
// not be read is not among them, and *unread (when given) says why, the
// file and the cause (also for a table that cannot be opened): the list is
// then not the session's.
QList<SESSIONRECORD> CalledRecords(QString* unread = nullptr);
// The called list's last line when the calls could not all be read, and what
// a print of the list tells then (unread: the file and the cause).
QString CalledListUnreadLine(const QString& unread);
QString CalledListUnreadText(const QString& unread);

// The date of a called-item line: MM/dd/yyyy.
QString CallDateText(const QDate& date);

// header + " - " + item text + " - " + picture file + ", " + date + ", " + time
QString CalledItemLine(const SETCOLUMNS& cols, const SESSIONRECORD& rec);

// The shake's state: ACALL the shuffled uncalled records, NITEM the entry
// the next tick shows, NDRAW the entry shown last (0 before the first tick
// of a shake), LRUNNING from the start of a shake to its pick.
struct SHAKESTATE {
    QList<int> ACALL;
    int NITEM = 1;
    int NDRAW = 0;
    bool LRUNNING = false;
};

// A tick: the record to show (NDRAW := NITEM, NITEM moves on and wraps to 1);
// 0 when ACALL is empty.
int ShakeTick(SHAKESTATE& s);

// The record a pick takes: the entry shown last by this shake; 0 when no
// entry of this shake has been shown yet or none is left.
int PickedRecord(const SHAKESTATE& s);

// Starts a shake on a fresh list: NITEM 1, NDRAW 0 (nothing of this shake
// shown yet), LRUNNING true. False (state unchanged but ACALL) when the list
// is empty.
bool StartShake(SHAKESTATE& s, const QList<int>& calls);
