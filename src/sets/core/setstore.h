// Reading a set's five column records from bsets.dbf into the columns and
// writing them back (the set editor's GETSET, SAVE and COPYSET).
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
#include "tables/lookups.h"

#include <QList>

#include <QString>

#include <optional>

class BSETS;
class ERRORWATCH;
class DBSERVER;

// How an opening of bsets.dbf went (OpenSetsTable).
enum class SETSOPEN {
    OPENED,
    DELETING,    // another workstation held the table for its exclusive use past the wait (a set being deleted)
    FAILED,      // it could not be opened for another cause (told by the table engine)
};
// Opens bsets.dbf shared (read-only when asked) into `bsets`, as every
// reader and writer of sets opens it; `bsets` always holds an object after
// the call (an inert one unless OPENED). Only a delete uses the table
// exclusively (its pack replaces the table): an opening refused meanwhile is
// tried again for the usual lock wait, told in the status bar ("Waiting for
// bsets.dbf, locked by another workstation …") as the table engine tells
// its waits. DELETING when the table stayed so past the wait: nothing was
// opened, and the caller writes and reads nothing.
SETSOPEN OpenSetsTable(std::optional<BSETS>& bsets, bool readOnly);
// What a writer or reader tells when the opening gave up past the wait:
// "Another workstation is deleting a set from bsets.dbf: the table stayed
// in its exclusive use past the wait, so <what>." (what: "nothing was
// written", "the set keeps its name", ...).
QString SetsDeletingText(const QString& what);

// What a reader of a set waited for when it gave up (HoldSetForReading, or
// the opening of the table in GETSET).
enum class SETWAIT {
    NONE,        // nothing: the set is held
    RECORDS,     // a record of the set stayed locked (another workstation changing the set)
    APPENDS,     // the table's appends stayed locked (another workstation adding or copying a set)
    MOVING,      // the set's records kept moving under the locks (sets renamed or changed meanwhile)
    FAILED,      // a lock could not be taken at all (CAUSE: the table engine's words)
    DELETING,    // the table stayed in another workstation's exclusive use (a set being deleted)
    UNREAD,      // a record of the table could not be read while the set's records were looked up
                 // (CAUSE: the table engine's words, told by it): which records are the set's cannot be told
};
struct SETHOLD {
    SETWAIT WAITED = SETWAIT::NONE;
    QString CAUSE;
    // True when the set is held.
    explicit operator bool() const { return WAITED == SETWAIT::NONE; }
};

// How a read of a set ended. A set that was not read is never an empty set:
// its columns stay out of reach (READCOLUMNS), and no window opens on it.
enum class SETREADSTATE {
    READ,        // the set was read whole (FOUND: its column records, 1 to 5)
    NOTREAD,     // the read could not be made (CAUSE): bsets.dbf not opened, a settling of it
                 // refused, a lock or a record that could not be read
    BUSY,        // the read gave up waiting for another workstation (HOLD)
    GONE,        // no record of bsets.dbf bears the name (the set was renamed or deleted at
                 // another workstation since it was chosen): there is no set to read
};
struct SETREADOUTCOME {
    SETREADSTATE STATE = SETREADSTATE::NOTREAD;
    // BUSY: what was waited for (SetBusyText). NOTREAD because a lock of the
    // set's records could not be taken: WAITED is FAILED, with its cause.
    SETHOLD HOLD;
    QString CAUSE;                 // NOTREAD: the table engine's words (the file and the cause)
    // NOTREAD: the cause was told already, by the table engine's own box
    // (the opening, a settling refused, a record read): the reader does not
    // tell it again, and only keeps its window closed.
    bool TOLD = false;
    bool ISREAD() const { return STATE == SETREADSTATE::READ; }
};
// The outcome of a reader's opening of bsets.dbf (READ when OPENED; BUSY
// past a delete's wait; NOTREAD with the engine's words otherwise, told
// unless the object is quiet), and of its hold of the set's records
// (HoldSetForReading: READ when held; NOTREAD when a lock could not be
// taken, or a record could not be read, which the table engine told; BUSY
// when a wait gave up).
SETREADOUTCOME SetsTableOutcome(SETSOPEN how, const BSETS& bsets);
SETREADOUTCOME SetHoldOutcome(const SETHOLD& hold);
// What a reader tells when a read was not made (outcome not READ): nothing
// when the engine told it already (SetReadToldAlready); else
//   BUSY, or a lock that failed: SetBusyTitle / SetBusyText
//   NOTREAD  "Set not read" / "Nothing of the set "<set>" was read from
//            bsets.dbf.\n<cause>", or for a text of the memo file that
//            could not be read "The texts of the set "<set>" could not all
//            be read from bsets.dbt, so nothing of the set was read.\n<cause>"
//   GONE     "Set not found" / SetNoLongerThereText
bool SetReadToldAlready(const SETREADOUTCOME& outcome);
// The same, asked of one try of the user's (an opening of a window): the
// engine tells a refusal that lasts (a journal it cannot settle) once in a
// run, so a read not made counts as told only when the error box was shown
// while `told` watched the try; otherwise the window tells it.
bool SetReadToldInThisTry(const SETREADOUTCOME& outcome, const ERRORWATCH& told);
QString SetReadFaultTitle(const SETREADOUTCOME& outcome);
QString SetReadFaultText(const QString& set, const SETREADOUTCOME& outcome);

// GETSET: the set as read, shared and read-only. Its columns are reached
// through READCOLUMNS, which holds them only for a set READ.
// The records of a set as the file held them when it was read or saved:
// each column record's bytes (empty where a column has none, or the bytes
// could not be taken) and which memo file held their texts. A Save whose
// records still hold these very bytes, in the same memo file, holds what
// was read (a text changed is written to new blocks of the memo file, and
// a pack makes the memo file anew); any other is compared by its values.
struct SETSTAMP {
    QList<QByteArray> RECORDS;
    QString MEMOFILE;
};

struct LOADEDSET : SETREADOUTCOME {
    SETCOLUMNS COLUMNS;            // columns without a record stay empty; all empty unless READ
    int FOUND = 0;                 // column records found (0-5)
    // READ: the set's name as its records bear it (trimmed), and the record
    // of each column (0 where the column has none): the set a Save looks
    // for and writes over while it holds what was read (SAVESET).
    QString SETN;
    QList<int> RECORDS;
    int XSIZE = 0;                 // XSIZ of column 1 (box count of an incomplete set)
    bool LLOCK = false;            // SETX of column 1 is exactly "1": a Standard set
    QString MISSING;               // the letters (B, I, N, G, O) of the columns without a record
    SETSTAMP STAMP;                // READ: the records as read (SAVESET's quick look)
    // The columns as read; null unless the set was READ.
    const SETCOLUMNS* READCOLUMNS() const { return ISREAD() ? &COLUMNS : nullptr; }
};
// Reads the set whole (GONE, nothing read, when no record bears the name):
// a save of it in progress, an add or a copy of a set,
// or a delete of a set (OpenSetsTable), is waited for (the usual lock wait,
// told in the status bar), and a change a dead writer left half done is
// rolled back first. When the wait gives up, nothing is read (BUSY, and
// HOLD says what was waited for); when bsets.dbf cannot be opened (a
// settling of it refused, another workstation's roll-back outlasting the
// wait, a call that failed), a lock cannot be taken or a record of the set
// cannot be read, nothing is read either (NOTREAD, with the cause). A
// memo file that does not hold the set's texts as stored is told once
// (TellSetMemoFaults), before the texts are read; they are then read as the
// file gives them without telling the same damage again.
[[nodiscard]] LOADEDSET GETSET(const QString& name);

// The record numbers of the set's five column records (0 where a column has none).
QList<int> SetColumnRecords(DBSERVER& bsets, const QString& name, NameCase nameCase, SetAccess access);
// The same into `records`, telling a lookup that could not be made: NOTREAD
// (the file and the cause, LookUpSetColumn) when a record read failed during
// any column's lookup (`records` then holds no column: all 0), FOUND when
// some column has a record, ABSENT when none has.
RECORDLOOK LookUpSetColumnRecords(DBSERVER& bsets, const QString& name, NameCase nameCase, SetAccess access,
                                  QList<int>& records);
// Holds the set's column records for a whole read: appends to the table are
// held off (a set being added or copied is waited for, then found whole, and
// none appears while the hold lasts), and the records found get shared
// locks, waiting for a save of the set in progress (which holds them
// exclusive); a dead writer's half-done change is rolled back. UNLOCK or
// CLOSE releases them. False (what was waited for in the result) when a
// wait gave up (another workstation kept the append lock or a record locked
// past it), the records kept moving under the locks, a lock could not be
// taken (FAILED), or a record read failed during the lookup (UNREAD): the
// set is not held, and what the table holds of it may be half
// changed, so the reader reads nothing.
[[nodiscard]] SETHOLD HoldSetForReading(DBSERVER& bsets, const QString& name, NameCase nameCase);
// What a reader tells when the hold gave up (set: the set's name, trimmed),
// by what it waited for:
//   RECORDS  "Set in use at another workstation" / "The set "<set>" is being
//            changed at another workstation: bsets.dbf kept its records
//            locked past the wait, ..."
//   APPENDS  "Set in use at another workstation" / "Another workstation is
//            adding a set to bsets.dbf (a new set or a copy): ..."
//   MOVING   "Set in use at another workstation" / "The records of the set
//            "<set>" kept moving in bsets.dbf while they were being locked ..."
//   FAILED   "Set not read" / "The records of the set "<set>" in bsets.dbf
//            could not be locked, so nothing of it was read.\n<cause>"
//   UNREAD   "Set not read" / "Nothing of the set "<set>" was read from
//            bsets.dbf.\n<cause>"
//   DELETING "Set in use at another workstation" / "Another workstation is
//            deleting a set from bsets.dbf: ..., so nothing of the set
//            "<set>" was read. ..."
QString SetBusyTitle(const SETHOLD& why);
QString SetBusyText(const QString& set, const SETHOLD& why);
// Tells once, as one ignorable corruption error (DbTellMemoFaults), when the
// memo file of `table` (bsets.dbf) does not hold the texts of the set's
// column records as they were stored (records: their numbers in column
// order, 0 for a column without one), naming the file, the set and the
// column. True when nothing was seen.
bool TellSetMemoFaults(const QString& table, const QList<int>& records, const QString& set);
// "B", "I", "N", "G" or "O" for column 1 to 5.
QString ColumnLetterOf(int column);
// What the set editor tells when it opens a set without some of its column
// records (missing: their letters, "G" or "IO").
QString MissingColumnsTitle();
QString MissingColumnsText(const QString& missing);

// The 64 fields of one column record, read from the current record. False,
// the column left empty and *unread (when given) naming the file and the
// cause, when a field could not be read (the record, or a text of the memo
// file): nothing of it is a column.
[[nodiscard]] bool GETCOL(SETCOLUMN& column, const DBSERVER& bsets, QString* unread = nullptr);

// How the records a read of a set found stand under the locks of a write.
enum class RECORDSNOW {
    THERE,     // each is the set's record of its column, bearing its name (and holding what was read, when asked)
    GONE,      // one is not: past the end of the table, deleted, another name or column, other values
    UNREAD,    // one could not be read (*cause)
};
// Looks at the records (by column, 0 where none) under their locks: each
// must be there, not deleted, bearing SETN `stored` (letter case included)
// and SETC its column; with `asRead`, its 64 fields must also hold that
// column's values as read.
RECORDSNOW LookAtSetRecords(BSETS& bsets, const QList<int>& records, const QString& stored, const SETCOLUMNS* asRead,
                            QString* cause);

// How a Save of a set ended (SAVESET).
enum class SETSAVED {
    WRITTEN,     // the columns were written (RECORDS: where)
    CHANGED,     // nothing was written, nothing told: the set's records hold what the save did not expect
    NOTWRITTEN,  // nothing was written (or what was left is told): a warning was shown
};
struct SETSAVE {
    SETSAVED STATE = SETSAVED::NOTWRITTEN;
    // WRITTEN: the records written. CHANGED: the records that bear the
    // set's name now (by column, 0 where a column has none).
    QList<int> RECORDS;
    // CHANGED: what those records hold now (columns without a record left
    // empty): what a Save that writes over them expects of them.
    SETCOLUMNS FOUND;
    // CHANGED: the records are certainly another set's (one lies further
    // down than the set's was, or the columns with a record differ): the
    // set was renamed or deleted and another given its name. Otherwise they
    // may be the set, saved at another workstation since.
    bool OTHERSET = false;
    // WRITTEN: the records as written; CHANGED: as found. What the next
    // Save of the window passes on.
    SETSTAMP STAMP;
    explicit operator bool() const { return STATE == SETSAVED::WRITTEN; }
};
// SAVE, after the question "Save set" / "Save all changes to this Bingo set?"
// was answered (the window asks): writes the columns over the set's records
// (`name`: the name they bore when read, GETSET's SETN; `records`: the
// record of each column as read or last saved, GETSET's RECORDS, 0 where
// the column has none, which is passed over; `expected`: what they held
// then). The records the set's name and columns are borne by now are
// locked (waiting for a reader or another save of the set) and looked at
// under the locks: the records as read when they still bear the name and
// their columns, or else the ones a look for the name finds (a delete of
// another set packs the table and moves the records after its own towards
// the top). They are written, as one change, all or nothing, and committed,
// only while they hold every value of `expected` in the columns read
// (WRITTEN, RECORDS: the records written). When they hold others, the set
// was saved at another workstation since, or another set has taken its
// name: nothing is written and nothing told (CHANGED, with what the records
// hold now); the window asks (SetChangedTitle, SetChangedText) and, to write
// over them, saves again expecting what was found (a further change
// meanwhile is found again). A delete of a set at another workstation is
// waited for (OpenSetsTable). Otherwise (NOTWRITTEN) nothing was written
// (the files keep their bytes), and a warning is shown (ShowWarning):
// bsets.dbf could not be opened ("Set not saved" / "The sets table
// bsets.dbf could not be opened."), another workstation was deleting a set
// past the wait (SetsDeletingText), no record bears the set's name (the set
// was renamed or deleted at another workstation, SetGoneText; the set
// editor keeps the changes, and its "Copy to new set" keeps them as a new
// set), a record could not be read ("The set could not be saved: a record
// of the set in bsets.dbf could not be read, so nothing was written.", with
// the cause), the records kept moving while they were locked, a column's
// record stays locked by another workstation ("Column G of the set is
// locked by another workstation; ... Save again once it is free.") or its
// lock call failed ("Column G of the set could not be locked in bsets.dbf,
// so nothing was written.", with the engine's words: the file, the record
// and the cause), or
// a write failed ("The set could not be written to bsets.dbf; it was left
// as it was.", with the cause as a sentence of its own; a write kept off
// past the wait, whose cause says that nothing was written, is one
// sentence: "The set could not be written to bsets.dbf: bsets.dbf is being
// changed at another workstation; it stayed so past the wait, and nothing
// was written."; when the files could not all be put back,
// what the table engine found instead, each only when so (LASTWRITE):
// "its records are as they were" or "bsets.dbf may hold part of the
// change", "bsets.dbt may hold unused blocks", "what is left of the change
// is undone at the next opening of bsets.dbf"); or, when the change's
// journal could not be removed and whether it is still there cannot be
// told, "Whether the set was saved cannot be told: the next opening of
// bsets.dbf keeps the change or undoes it, whole.", nothing put back). The
// window beeps on success.
[[nodiscard]] SETSAVE SAVESET(const QString& name, const QList<int>& records, const SETCOLUMNS& cols,
                              const SETCOLUMNS& expected, const SETSTAMP* stamp = nullptr);
// The question the set editor asks when a Save found the set CHANGED
// (Yes writes over it): "Set changed elsewhere" / "The set "<set>" in
// bsets.dbf no longer holds what this window read or last saved: it was
// saved at another workstation since (or renamed or deleted there, and
// another set given its name). Write your changes over it?", or for records
// that are certainly another set's (OTHERSET) "The set "<set>" in bsets.dbf
// is not the set this window read: that set was renamed or deleted at
// another workstation, and another set has been given its name since.
// Write your changes over that set?".
QString SetChangedTitle();
QString SetChangedText(const QString& name, const SETSAVE& found);
// What SAVESET tells when the set is no longer in bsets.dbf under its name:
// the changes stay in the window, and "Copy to new set" keeps them as a new
// set. That command copies only a set whose every box has a text or a
// picture, so for one that has a box without either the text first asks
// for it, naming the first such box ("box N3", "the header G").
QString SetGoneText(const QString& name, const SETCOLUMNS& cols);
// What a write that gives a set its name (ADDSET, COPYSET, RENAMESET) tells
// when its look for the name under its lock found it borne by a set
// (trimmed, cut to 25, any letter case): "A set with that name already
// exists. <what>; nothing was written to bsets.dbf."; and when the look
// met a record it could not read: "Whether a set of that name is in
// bsets.dbf could not be told. <what>; nothing was written to bsets.dbf."
// with the cause.
QString NameTakenText(const QString& what);
QString NameUnreadText(const QString& what, const QString& cause);
// What a reader tells when no record bears the set's name (GETSET GONE):
// "The set "<set>" is no longer in bsets.dbf under that name: it was
// renamed or deleted at another workstation since it was chosen."
QString SetNoLongerThereText(const QString& name);


// COPYSET after the completeness test and the new-name dialog: appends five
// records (SETC "1" to "5", SETN the trimmed new name cut to 25 characters)
// and writes the columns into them (SAVEAS). The result is the set as read
// back (the window's new columns, XSIZE and LLOCK, and the records its
// Saves write over) when all five records were appended and written; the
// window takes the new name only then. The new name is looked for in
// bsets.dbf by the copy itself, under its unit, which holds the table's
// writer lock (as every write that gives a set its name holds it) from
// before the look to the commit: no two workstations both find a name free.
// A name some set bears (trimmed, cut to 25, any letter case) is refused
// ("Set not copied" / "A set with that name already exists. ..."), and so is
// one whose look met a record that could not be read (with the cause):
// nothing is written. A delete
// of a set at another workstation is waited for (OpenSetsTable). On failure a
// warning is shown ("Set not copied" / ...), and records already appended are
// removed again, so no partial set remains. The five records are one unit:
// a copy killed part-way leaves none (the next opener cuts them off), and a
// reader of the new name (HoldSetForReading) waits for the copy and then
// finds the whole set, or none.
// The copy stands once OK; its read-back may still fail (SET not READ, with
// the cause, not told): the window then keeps the set it had and says so.
struct COPYRESULT {
    bool OK = false;
    QString CSETN;                 // the new set's name as stored
    LOADEDSET SET;                 // read back from the table
};
COPYRESULT COPYSET(const QString& newName, const SETCOLUMNS& cols);
