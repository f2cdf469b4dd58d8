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
#include <QSet>
#include <QString>

#include <utility>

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

// A read of the session table's uncalled records: the record numbers, or
// "not read" with its cause (the file and why: the table not opened, a move
// refused, a record whose read failed). A read that failed is never an
// empty list: the records are reached only through RECORDS(), null unless
// read, so no caller can take "not read" for "all called".
class [[nodiscard]] CALLSREAD {
public:
    static CALLSREAD read(QList<int> records)
    {
        CALLSREAD r;
        r.records_ = std::move(records);
        r.read_ = true;
        return r;
    }
    static CALLSREAD notRead(QString cause)
    {
        CALLSREAD r;
        r.cause_ = cause.isEmpty() ? QStringLiteral("%1 could not be read").arg(SessionTableName()) : std::move(cause);
        return r;
    }
    bool isRead() const { return read_; }
    const QList<int>* RECORDS() const { return read_ ? &records_ : nullptr; }
    QList<int>* RECORDS() { return read_ ? &records_ : nullptr; }
    // Not read: the file and why; empty when read.
    const QString& cause() const { return cause_; }

private:
    CALLSREAD() = default;
    QList<int> records_;
    QString cause_;
    bool read_ = false;
};

// The record numbers whose CALLED is false, in record order (not shuffled),
// read quietly (the engine shows no box: the caller tells the cause). Not
// read when the table cannot be opened, a move through it is refused or any
// record's mark cannot be read.
CALLSREAD UncalledRecords();

// _GETCALLARRAY: the uncalled records shuffled once with the shared shuffle;
// not read as UncalledRecords.
CALLSREAD _GETCALLARRAY();

// What a Shake that could not read the calls tells: the file, the cause,
// that nothing was called and that the next Shake reads again.
QString ShakeUnreadText(const QString& cause);

// The board's read of the calls: the boxes (column * 100 + row) of the
// records read as called and as uncalled. UNREAD (the file and the cause)
// when the table or a record could not be read: the boxes of the records
// not read are in neither set, called or not cannot be told.
struct BOARDCALLS {
    QSet<int> CALLED;
    QSet<int> UNCALLED;
    QString UNREAD;
};
BOARDCALLS ReadBoardCalls();
// What the board says over its cells when the calls could not all be read.
QString BoardUnreadText(const QString& unread);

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
    // Why the uncalled records could not be read when they were last read
    // (the file and the cause); empty when they were. ACALL is then empty
    // but not "all called": the next Shake reads them again.
    QString UNREAD;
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
