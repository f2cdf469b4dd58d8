// The table engine: dBASE III tables (.dbf) with dBASE III memo files (.dbt)
// and Clipper-style .ntx index files.
//
// Character data is Windows-1252 in the files and QString in the program; the
// conversion happens here, byte-exact both ways. Values travel as QVariant:
//   C -> QString (blank-padded to the field width), N -> double (blank reads 0),
//   L -> bool, D -> QDate (blank reads as an invalid QDate), M -> QString.
// A field name the table lacks reads as an empty QVariant and a write to it
// fails harmlessly.
//
// Numbers that do not fit their field: FIELDPUT fails (false, LASTERROR says
// why, with the value as given) and the field keeps its old text; nothing else of the record changes.
// FIELDPUT of the value a field already holds leaves its bytes as they are, so
// a record read and written back unchanged stays byte-identical (a blank
// numeric or logical field reads 0 or false and stays blank when that value is
// written back; on a record just appended the value is written out). Writes need
// no record lock; locks are advisory among the program's own callers.
//
// Errors: a refusal (read-only table, PACK on a shared table, a field the
// table lacks, a number too wide) only fails and sets LASTERROR. Failures of
// files (an open that fails for any reason but sharing, a damaged table, memo
// or index file, a failed write) also go to the central error handler as an
// ignorable error. An open or lock refused for sharing sets NETERR() only.
//
// Files are never left torn: PACK, ZAP, COPYTO and CREATE write new files and
// rename them into place; a change of records is journalled before it is
// written; an append writes the record before the header's count; COMMIT
// reaches the disk. The writer of a replacement holds the table for exclusive
// use from start to end (COPYTO and CREATE onto a table another process
// holds are refused for sharing). What a writer killed part-way leaves is
// finished or undone by the next opener, which refuses to open a table whose
// pair it cannot make whole (the refusal names the journal and the file);
// platform/dbf/crashsafety.h holds the rules.
//
// Sharing: every table object has its own open file description and takes
// open-file-description locks (F_OFD_SETLK) far above the data (Clipper's
// convention): shared opens a read lock and exclusive opens a write lock on the
// byte at 3,000,000,000; record n the byte at 1,000,000,000 + n; FLOCK the
// range of 1,000,000,000 bytes from 1,000,000,000; the append lock the byte at
// 1,000,000,000 itself. A shared APPEND takes the append lock (waiting up to
// 10 seconds for another appender), reads the record count afresh and keeps
// the lock while the same object goes on appending and reading or writing
// fields; its next other operation (navigation, COMMIT, UNLOCK, CLOSE, ...)
// writes the count and releases it. Shared readers read the count afresh when
// they go to the end. RLOCK() locks the current record and releases the
// object's other locks; RLOCK(n) adds a lock. Once a lock that covers the
// current record is granted (RLOCK(), RLOCK(n) of it, FLOCK()), the record is
// read again from the file, so a change made under the lock builds on what
// other processes wrote before. Exclusive use needs no locks.
// A file that cannot be written and is opened read-only takes a read lock even
// for exclusive use.
//
// Indexes: one controlling order at a time (SETINDEX and CREATEINDEX replace
// it). An index holds the records visible when it is built (deleted ones left
// out while SETDELETED() is on; a filter plays no part). While it is active,
// appends and changes of key fields keep the order current in memory and the
// .ntx file is rewritten at COMMIT, CLEARINDEX, a change of order and CLOSE.
//
// Conditions (LOCATE, SETFILTER) are C++ predicates. Index keys are given as
// key text ("DSTAMP+TSTAMP", "SETN", "Sort5(StrZero(B1,2)+...)") written into
// the .ntx header; the engine evaluates that small key grammar itself: field
// names joined by "+", STR(), STRZERO(), UPPER(), DTOS(), and functions the
// program registers with DbRegisterKeyFunction().
#pragma once

#include "platform/sys/hyperlabel.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------
// Field descriptions

// A label (name symbol, caption, description, help context): HYPERLABEL of
// platform/sys/hyperlabel.h.

// Description of one field: label, type letter, width, decimals.
class FIELDSPEC {
public:
    FIELDSPEC() = default;
    FIELDSPEC(HYPERLABEL label, QChar type, int length, int decimals)
        : label_(std::move(label)), type_(type), length_(length), decimals_(decimals) {}
    virtual ~FIELDSPEC() = default;

    const HYPERLABEL& HYPERLABEL_() const { return label_; }
    QString NAME() const { return label_.NAME; }
    QChar VALTYPE() const { return type_; }   // 'C', 'N', 'L', 'D' or 'M'
    int LENGTH() const { return length_; }
    int DECIMALS() const { return decimals_; }

private:
    HYPERLABEL label_;
    QChar type_ = QLatin1Char('C');
    int length_ = 0;
    int decimals_ = 0;
};

// A data field bound to a table position: symbol plus description.
struct DATAFIELD {
    QString NAME;                      // the field's symbol
    std::shared_ptr<FIELDSPEC> SPEC;
};

// One row of a table structure (DBSTRUCT / DBCREATE): name, type, width, decimals.
struct DBSTRUCTROW {
    QString NAME;
    QChar TYPE;
    int LEN = 0;
    int DEC = 0;
    bool operator==(const DBSTRUCTROW&) const = default;
};
using DBSTRUCTURE = QList<DBSTRUCTROW>;

// ---------------------------------------------------------------------------
// What a read of a field gives

// The value of a field of the current record, or "not read" with its cause
// (the file and why): the table is not open, the record could not be read
// from the file, or the field's memo text could not be read. A field that
// was not read has no value to take: the value is reached only through
// read() (null unless read) or the typed forms (no value unless read), so a
// caller says what a read that failed means where it reads.
class [[nodiscard]] FieldRead {
public:
    static FieldRead of(QVariant value)
    {
        FieldRead r;
        r.value_ = std::move(value);
        r.read_ = true;
        return r;
    }
    // A value read, made in place (the engine's reads of each field type).
    explicit FieldRead(QString text) : value_(std::move(text)), read_(true) {}
    explicit FieldRead(double number) : value_(number), read_(true) {}
    explicit FieldRead(bool logical) : value_(logical), read_(true) {}
    explicit FieldRead(QDate date) : value_(date), read_(true) {}
    static FieldRead notRead(QString cause)
    {
        FieldRead r;
        r.cause_ = cause.isEmpty() ? QStringLiteral("the field could not be read") : std::move(cause);
        return r;
    }
    bool isRead() const { return read_; }
    // Not read: the file and why; empty when read.
    const QString& cause() const { return cause_; }
    // The value as read (C: the padded text, N: a double, L: a bool, D: a
    // QDate, M: the text); null when not read.
    const QVariant* read() const { return read_ ? &value_ : nullptr; }
    std::optional<QString> text() const { return read_ ? std::optional<QString>(value_.toString()) : std::nullopt; }
    std::optional<double> number() const { return read_ ? std::optional<double>(value_.toDouble()) : std::nullopt; }
    std::optional<bool> logical() const { return read_ ? std::optional<bool>(value_.toBool()) : std::nullopt; }
    std::optional<QDate> date() const { return read_ ? std::optional<QDate>(value_.toDate()) : std::nullopt; }

private:
    FieldRead() = default;
    QVariant value_;
    QString cause_;
    bool read_ = false;
};

// Several fields of one record read together: each read gives its value,
// or a blank one when it was not read, and the reader keeps the cause of
// the first field that was not read. What is built from the values stands
// only when isRead() says so after the last read; otherwise the record was
// not read, and nothing built from it is a value.
class FieldReader {
public:
    explicit FieldReader(const class DBSERVER& table) : table_(table) {}
    QVariant value(const QString& field);
    QString text(const QString& field);
    double number(const QString& field);
    bool logical(const QString& field);
    QDate date(const QString& field);
    // Takes one read made elsewhere into account.
    QVariant take(const FieldRead& read);
    [[nodiscard]] bool isRead() const { return cause_.isEmpty(); }
    const QString& cause() const { return cause_; }

private:
    const class DBSERVER& table_;
    QString cause_;
};

// ---------------------------------------------------------------------------
// Process-wide settings of the engine

// Hide deleted records from navigation, LOCATE, filters, indexes and copies.
// The program switches it on at start; the engine's default is on too.
void SETDELETED(bool hide);
bool SETDELETED();

// The exclusive setting: tables opened without a shared flag open exclusive
// when it is on. Default off; the program only reads it.
void SETEXCLUSIVE(bool on);
bool SETEXCLUSIVE();

// Set when an open or a lock was refused for sharing or locking; such a
// refusal is neither shown nor logged.
bool NETERR();
void NETERR(bool flag);

// How long the engine waits for a lock that another workstation holds, in
// milliseconds (10 s, or less where the engine's waits are bounded lower):
// a caller that waits in its own way for a table held elsewhere (an opening
// refused for sharing, tried again) waits as long.
int DbLockWaitMs();

// A function the index key grammar may call, by upper-case name ("SORT5").
void DbRegisterKeyFunction(const QString& name, std::function<QString(const QString&)> fn);

// The date written into table headers as the date of the last change; an
// invalid date (the default) means today. Tools that must write the same bytes
// from build to build set a fixed date.
void DbSetHeaderDate(const QDate& date);

// Moves the table `from` with its memo file into the place of the table `to`
// (and its memo file) in the same folder, as one replacement: a crash leaves
// either the old table and memo file at `to` and `from` whole, or the moved
// pair at `to` and `from` gone (the next open of `to`, or DbRecoverTable,
// finishes a move cut short). `from` must be the delivered table of `to`:
// "_" followed by the file name of `to` (letter case ignored); any other
// move is refused. Both tables must be free of other users, and of a
// replacement or move that cannot be finished. A table without memo fields
// replaces `to` and the replaced table's memo file. False with the reason in
// *error on failure. A move done whose folder could not be flushed after it
// is true, and told through the error handler as a warning that it is not
// proven on the disk.
bool DbMoveTable(const QString& from, const QString& to, QString* error = nullptr);
class DBSERVER;
// The same with the target held by the caller in exclusive use, opened
// writable (the start-up merge holds the user's table so from its read to
// the move, so that no other workstation writes it meanwhile): the move
// keeps that hold as its own. Refused when the object does not hold the
// file the target's name leads to in that way. The object stays open on
// the table that was replaced; the caller closes it.
bool DbMoveTable(const QString& from, DBSERVER& heldTarget, QString* error = nullptr);

// Finishes or discards what a killed writer left of a replacement or a move
// of the table (opening a table does the same); what it refuses is told
// once through the error handler (crashsafety.h).
void DbRecoverTable(const QString& path);

// ---------------------------------------------------------------------------
// A table object

class DBSERVER {
public:
    // Opens the table and its memo file. `file` is a path; a bare or relative
    // name is resolved in the data folder, ignoring letter case (platform/files).
    // shared: true shared, false exclusive, no value -> !SETEXCLUSIVE().
    // Always constructs: on failure STATUS() is not empty and the object is
    // inert (reads empty, writes fail, ISEOF()/ISBOF() true, CLOSE() no-op).
    explicit DBSERVER(const QString& file, std::optional<bool> shared = std::nullopt,
                      bool readOnly = false, const QString& driver = QStringLiteral("DBFNTX"));
    virtual ~DBSERVER();                 // closes (writes pending changes, releases locks)
    DBSERVER(const DBSERVER&) = delete;
    DBSERVER& operator=(const DBSERVER&) = delete;

    QString STATUS() const;              // empty after a successful open
    // The opening was refused for sharing alone: another holder has the
    // table in exclusive use (or, for an exclusive opening, open at all).
    // NETERR() is set too, but NETERR() also tells other waits that gave up.
    bool SHARINGREFUSED() const;
    bool USED() const;                   // open and usable
    bool SHARED() const;
    bool READONLY() const;
    QString FULLPATH() const;            // the resolved .dbf path

    // Structure
    int FCOUNT() const;
    int FIELDPOS(const QString& name) const;    // 1-based, 0 when missing
    QString FIELDNAME(int pos) const;
    DBSTRUCTURE DBSTRUCT() const;
    bool SETDATAFIELD(int pos, const DATAFIELD& field);
    bool FIELDINFO(int code, int pos, const QVariant& value);   // code 5: alias
    QVariant FIELDINFO(int code, int pos) const;

    // Values of the current record. A field the table lacks (by name: "<the
    // table> has no field <name>"), a table that is not open, a current
    // record that could not be read from the file (GOTO, SKIP, ... met a
    // read that failed) and a memo text that could not be read give "not
    // read" with the file and the cause: a caller that reads a field a table
    // may lack asks FIELDPOS first (a memo pointer that leads past the end
    // of the memo file or holds no block number reads as the file gives it:
    // an empty text, with the damage told).
    FieldRead FIELDGET(const QString& name) const;
    FieldRead FIELDGET(int pos) const;
    // A value put into a record that could not be read is refused (false,
    // LASTERROR says why): the record holds blanks, which a write would put
    // over what the file holds.
    bool FIELDPUT(const QString& name, const QVariant& value);
    bool FIELDPUT(int pos, const QVariant& value);

    // Navigation (deleted records hidden while SETDELETED() is on; the filter
    // and the controlling index apply). In shared use the record count is
    // read again from the header where it matters (the end, the last record,
    // a record past the count known); when it cannot be read the move is
    // refused: false, at the end of file, told once with the file and the
    // cause (LASTERROR says it too), never on the records of an old count.
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int n = 1);
    // Physical record number, 1-based. False also when the record could not
    // be read from the file (told once, LASTERROR says it): it is then
    // current, but its fields answer "not read".
    bool GOTO(int recno);
    int RECNO() const;                   // LASTREC()+1 at end of file
    // The current record's bytes as the file holds them (memo fields hold
    // their block numbers); empty at the end, for a record that could not be
    // read, and for one with changes not written yet.
    QByteArray RECORDBYTES() const;
    // Which file the open memo file is ("device:file number"): a memo file
    // made anew (a pack) is another one. Empty without a memo file, or when
    // the look at it failed.
    QString MEMOFILEKEY() const;
    // Physical records, deleted included; -1 when the count cannot be read
    // (shared use: told with the file and the cause, LASTERROR says it too).
    int RECCOUNT() const;
    int LASTREC() const { return RECCOUNT(); }
    bool ISEOF() const;
    bool ISBOF() const;

    using Condition = std::function<bool(DBSERVER&)>;
    // LOCATE: from the top; false and at end when none. CONTINUE: the next
    // match after the current record. Both stop, false, on a record they
    // could not read (not at the end: its fields answer "not read").
    bool LOCATE(const Condition& cond);
    bool CONTINUE();
    bool SETFILTER(const Condition& cond);
    bool CLEARFILTER();

    // Changes
    bool APPEND();                       // blank record at the end, made current
    bool DELETE();
    bool RECALL();
    bool DELETED() const;
    bool PACK();                         // exclusive use only; false and unchanged when shared
    bool ZAP();                          // exclusive use only
    bool COMMIT();                       // written through to the disk

    // One change of the current record, all or nothing. The values are put
    // as FIELDPUT puts them, the new memo texts after the end of the memo
    // file under its lock (held to the end, so no other writer appends
    // behind them) and on the disk before the record that names them; then
    // the record goes out in one write (an appended record before the
    // header's count) and is flushed to the disk. When anything fails the
    // files keep the bytes they had: the memo file is cut back to its old
    // end, the record keeps its old bytes and is read again (changes made
    // to it before the call are dropped too), a record that APPEND added is
    // taken back (the count unchanged, the table at its end), and LASTERROR
    // says why (LASTWRITE: what could not be put back). The header's date
    // and an index file then follow as COMMIT writes them. It is PUTRECORDS
    // of the current record alone, journal included.
    using FIELDVALUES = QList<QPair<QString, QVariant>>;
    bool PUTRECORD(const FIELDVALUES& values);
    // Changes of several existing records as one, all or nothing: each
    // (record number, values) is put as PUTRECORD puts it, in the order
    // given, under one hold of the memo file's lock. Before the first write
    // a journal of the records' old bytes is on the disk (DBUNIT), so a
    // writer killed part-way leaves a change the next opener rolls back.
    // When one fails, the records written before it get their old bytes
    // back and the memo file is cut back to its old end with its old header:
    // the files keep the bytes they had, and LASTERROR says why. When a
    // record cannot be put back, the memo file keeps every block (records
    // may name them), the journal stays for the next opener, and LASTERROR
    // says that the table may hold part of the change. The current record
    // is the last one written (after a failure: the one that failed, read
    // again). LASTWRITE tells what a failure left on the disk.
    using RECORDCHANGES = QList<QPair<int, FIELDVALUES>>;
    bool PUTRECORDS(const RECORDCHANGES& changes);
    // What the last PUTRECORD, PUTRECORDS, PACK, ZAP or COPYTO left on the
    // disk, as the engine knows it after the call (after a success, or a
    // refusal before any write: every file as it was or as written, nothing
    // left over). For COPYTO it is the table copied onto.
    struct WRITEOUTCOME {
        bool RECORDSASTHEYWERE = true;   // false: the table may hold part of the change
        bool MEMOUNUSEDBLOCKS = false;   // the memo file could not be cut back to its old end and header
        bool UNDONEATNEXTOPEN = false;   // the change's journal stays: the next opening rolls it back
        // Whether the change was saved cannot be told (its journal's removal
        // failed, and whether it is still there cannot be told): nothing was
        // put back, and the next opening keeps the change or undoes it, whole.
        bool UNDECIDED = false;
        // PACK, ZAP, COPYTO: the replacement of the table stopped past the
        // point from which it is taken back. With a memo file its journal
        // stays, and the next opening of the table finishes the replacement;
        // without one the table stands whole, new or as it was (whether it
        // was replaced cannot be told), and the next opening shows which.
        bool UNFINISHED = false;
        bool ASITWAS() const
        {
            return RECORDSASTHEYWERE && !MEMOUNUSEDBLOCKS && !UNDONEATNEXTOPEN && !UNDECIDED && !UNFINISHED;
        }
    };
    WRITEOUTCOME LASTWRITE() const;

    // Locks records for a reader (shared: readers exclude writers only) or a
    // writer (exclusive) of a change of several records, waiting for another
    // holder up to waitMs and telling the wait ("Waiting for <file>, locked
    // by another workstation …"). With the locks held, a dead writer's
    // unfinished change of the table is rolled back, so that what is read
    // next is whole. False when a record stays locked elsewhere (*busy: that
    // record; NETERR set) or cannot be locked (the lock call failed: *failed
    // that record, LASTERROR the file, the record and the cause); locks taken
    // by this call are released again then. UNLOCK releases them.
    bool LOCKRECORDS(const QList<int>& recnos, bool shared, int waitMs = 10000, int* busy = nullptr,
                     int* failed = nullptr);
    // Holds off appends by others for a reader of a group of records: a shared
    // hold of the append lock, waiting up to waitMs (told as LOCKRECORDS tells
    // it) for an append in progress, for a unit that appends (DBUNIT), which
    // keeps the append lock until it is committed or rolled back, and for an
    // appender that waited before it (which goes first); once it has waited, it
    // goes before any appender that comes after (crashsafety.h). Then a dead
    // writer's unfinished change of the table is rolled back. While it is held
    // the records counted stay as they are, so records a unit appended are
    // found all or none, and only once the unit is committed. False when the
    // lock stays held elsewhere (NETERR set) or cannot be taken; LASTERROR says
    // who kept it out. False too, the hold let go again, when the records
    // counted under it cannot be read (told with the file and the cause).
    // UNLOCK (and RLOCK of the current record) releases it.
    bool HOLDAPPENDS(int waitMs = 10000);
    // Holds off every writer of the table for a reader that reads it as one
    // snapshot: a shared hold of the writer lock, which each writer holds whole
    // while it writes and a unit from before its first write to its commit.
    // Waits up to waitMs (told as LOCKRECORDS tells it) for a writer at work,
    // so what is read is wholly before or wholly after each change, never a
    // unit's written records before it is committed, and for a writer that
    // waited before it (which goes first); once it has waited, it goes before
    // any writer that comes after (crashsafety.h). A dead writer's unfinished
    // change is rolled back first, with the hold let go (the roll-back takes
    // the writer lock itself). Taken after the append and record locks a reader
    // holds (crashsafety.h). False when a writer or a settling stays at work
    // past the wait (NETERR set) or the lock cannot be taken. UNLOCK releases
    // it; a write of this object meanwhile takes the lock whole and gives it
    // back shared.
    bool HOLDWRITERS(int waitMs = 10000);
    // Whether a record of the table is locked for writing by another holder
    // (a change of records under way elsewhere): one look at the record
    // locks, true at once after it. True too when the locks cannot be asked
    // about; false in exclusive use.
    bool RECORDSWRITELOCKED() const;

    // Locks (open-file-description locks, held per table object until CLOSE)
    bool RLOCK();                        // the current record; the object's other locks released
    bool RLOCK(int recno);
    bool FLOCK();
    bool UNLOCK();
    QList<int> DBRLOCKLIST() const;

    // Indexes. CREATEINDEX writes an .ntx file (path may lie in another folder
    // than the table, also for a read-only table) and makes it the controlling
    // order; unique keeps the first record (in record order) of each key.
    // SETINDEX opens an existing file (a bare name: data folder, ".ntx" added).
    // rebuildable marks an index the caller makes again from the table
    // whenever it needs it: its file replaces the old one whole but is not
    // forced to disk (every other index is).
    bool CREATEINDEX(const QString& path, const QString& keyText, bool unique = false, bool rebuildable = false);
    bool SETINDEX(const QString& name);
    bool CLEARINDEX();                   // no active index: natural order
    QString INDEXKEY() const;

    // Copies. COPYTO writes a new table of the same structure (memo included)
    // with the visible records in the controlling order; APPENDFROM appends the
    // visible records of another table, fields matched by name and type.
    bool COPYTO(const QString& path);
    bool APPENDFROM(const QString& path);
    // The same from a table this process holds open (one held in exclusive
    // use cannot be opened again to be read).
    bool APPENDFROM(DBSERVER& source);

    bool CLOSE();

    // Last error text of an operation that failed (empty when none).
    QString LASTERROR() const;

    // Creates a table (and memo file when a field is 'M'); replaces an existing
    // file atomically. Character fields are 1 to 254 wide. False with
    // LASTERROR-style text in *error on failure.
    static bool CREATE(const QString& path, const DBSTRUCTURE& structure, QString* error = nullptr);

private:
    friend class DBUNIT;
    friend bool DbMoveTable(const QString& from, DBSERVER& heldTarget, QString* error);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The cause of a move (GOTOP, SKIP, GOTO) the table just refused, for a
// walk that tells its reads by their own answers: the engine's words in
// LASTERROR, or "<table>: the records could not all be read" where it said
// none (a table not open).
QString DbMoveRefused(const DBSERVER& table);

// A change of records of one or more tables as one unit, for a crash as for
// a failure the writer sees. BEGIN, before the first write, puts a journal
// of every file's before-image on the disk: the records about to be written
// (records appended during the unit are covered by the table's old size and
// header) and the memo file's old size and header block. The writes follow
// through the tables' usual methods (PUTRECORDS inside a unit writes no
// journal of its own); COMMIT brings every file to the disk and then removes
// the journal. ROLLBACK (and the destructor of a unit not committed) puts
// the records back and cuts appended records off; memo files keep their
// blocks. A writer killed before COMMIT leaves the journal: the next opener
// of any of the tables, or a locker of their records, rolls the unit back.
// A table that appends under the unit keeps its append lock until the unit
// ends, through the table's own COMMIT and UNLOCK: nobody appends behind
// records a roll-back would cut off, and a reader holding off appends
// (HOLDAPPENDS) finds the appended records only once they are committed.
// The tables are shared or exclusive objects; per folder the first holds
// the journal, each other one a pointer to it. A unit over tables of two
// folders names, in sharedFolder, a table of the folder every workstation
// reaches as the same folder (the network folder): that folder's journal
// decides whether the unit is done, since a local folder of another
// workstation at the same path proves nothing. Without it such a unit is
// refused; a unit over one folder needs none.
class DBUNIT {
public:
    DBUNIT();
    ~DBUNIT();
    DBUNIT(const DBUNIT&) = delete;
    DBUNIT& operator=(const DBUNIT&) = delete;
    using TABLERECORDS = QList<QPair<DBSERVER*, QList<int>>>;
    bool BEGIN(const TABLERECORDS& tables, const DBSERVER* sharedFolder = nullptr);
    bool COMMIT();
    // True when every table got its records back; otherwise LASTERROR names
    // the files that may hold part of the change (the journal stays), or,
    // after a COMMIT that could not tell whether the change was saved, keeps
    // that COMMIT's text: nothing was put back, the next opening settles it.
    bool ROLLBACK();
    // What the last ROLLBACK left, told by what it did, never by whether
    // LASTERROR changed: WHOLE, every table put back and the journal gone;
    // JOURNALSTAYS, put back, but the journal could not be removed
    // (LASTERROR says so); NOTPUTBACK, a table could not be put back
    // (LASTERROR names it); UNDECIDED, nothing put back after a COMMIT that
    // could not tell whether the change was saved (LASTERROR keeps that
    // COMMIT's text). NONE before any ROLLBACK.
    enum class ROLLEDBACK { NONE, WHOLE, JOURNALSTAYS, NOTPUTBACK, UNDECIDED };
    ROLLEDBACK LASTROLLBACK() const;
    QString LASTERROR() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---------------------------------------------------------------------------
// Work areas: a process-wide list of open tables with aliases and a current area.

// Opens a table under alias (default: its base name in upper case) in a new
// area, or with newArea false in place of the current area, which is closed.
bool DBUSEAREA(bool newArea, const QString& driver, const QString& path, const QString& alias,
               std::optional<bool> shared = std::nullopt, bool readOnly = false);
// Creates the table; with openNew it is then opened in a new area under
// alias (the open mode follows SETEXCLUSIVE()); without it stays closed.
bool DBCREATE(const QString& path, const DBSTRUCTURE& structure, const QString& driver = QStringLiteral("DBFNTX"),
              bool openNew = false, const QString& alias = QString());
DBSTRUCTURE DBSTRUCT();
bool DBGOTOP();
bool DBGOBOTTOM();
bool DBSKIP(int n = 1);
bool DBSELECTAREA(const QString& alias);
QString ALIAS();
bool DBCLOSEAREA();
void DBCLOSEALL();
bool DBCOPY(const QString& path);
bool DBAPP(const QString& path);
bool DBZAP();
bool DBPACK();
bool DBCREATEINDEX(const QString& name, const QString& keyText, bool unique = false);
bool DBSETINDEX(const QString& name);
bool DBCLEARINDEX();
bool DBAPPEND();
bool DBDELETE();
bool DBCOMMIT();
bool DBRLOCK();
bool DBEOF();
int DBRECNO();
int DBRECCOUNT();
FieldRead FieldGet(const QString& field);
bool FieldPut(const QString& field, const QVariant& value);
FieldRead FieldGetAlias(const QString& alias, const QString& field);
bool FieldPutAlias(const QString& alias, const QString& field, const QVariant& value);
DBSERVER* DbCurrentArea();           // the server of the current area, or nullptr
