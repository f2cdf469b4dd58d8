// Lookups on the design tables, shared by every user so that all of them
// compare names the way they are stored.
//
// Names are compared as stored: leading and trailing blanks removed and cut to
// the field's width (a set name to 25, a layout name to 40 characters), so a
// typed name longer than its field finds the record that saving it would
// write. Comparisons are whole-name equality, never a prefix.
//
// Sets whose names differ only in letter case are kept apart. A lookup that
// ignores case first looks for the name in exactly its letter case; only when
// no set has that exact name does it take the one set whose name matches
// ignoring case. When several sets match ignoring case and none exactly, a
// lookup for writing (save, rename, delete) finds nothing, so it can never
// change another set's records; a lookup for reading takes the set of the
// first matching record in file order, for all five columns alike.
//
// All lookups work on any table object (a table class or a plain DBSERVER),
// see only visible records (deleted ones are hidden by the engine) and start
// from the first record. A lookup that finds nothing leaves the table at its end.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class DBSERVER;

inline constexpr int SETN_WIDTH = 25;
inline constexpr int LODE_WIDTH = 40;
inline constexpr int XTRA_WIDTH = 25;
inline constexpr int FOID_WIDTH = 4;

// Values with a meaning of their own.
inline QString DefaultSetName() { return QStringLiteral("Numbers (default)"); }  // set of a new layout
inline constexpr double SAMPLE_LAYOUT_XSIZ = -1;     // layout.dbf XSIZ of a SAMPLE layout
inline QString StandardSetMark() { return QStringLiteral("1"); }  // bsets.dbf SETX, column "1"
inline constexpr int SET52_XSIZ = 52;                // the one incomplete set size a layout accepts

// The text as a field of `width` characters holds it, read back without blanks
// (characters outside Windows-1252 become "?", as the engine stores them).
QString StoredText(const QString& text, int width);

enum class NameCase { Significant, Ignored };

// What a lookup that must read a table to answer found: the record (it is
// then current), no such record, or that it cannot tell: the table is not
// open, a record or a field could not be read, or a move was refused (CAUSE
// names the file and why). A lookup that cannot tell is never taken for one
// that found nothing. Each is judged by the answers of its own reads alone,
// never by a fault the table object met before and still names in
// LASTERROR (a lock tried and let go, an earlier write that failed).
enum class LOOKED { FOUND, ABSENT, NOTREAD };
struct RECORDLOOK {
    LOOKED STATE = LOOKED::NOTREAD;
    QString CAUSE;   // NOTREAD: the file and why
    bool FOUND() const { return STATE == LOOKED::FOUND; }
    bool NOTREAD() const { return STATE == LOOKED::NOTREAD; }
};
enum class SetAccess { Read, Write };

// ---------------------------------------------------------------------------
// bsets.dbf

// The stored name (trimmed) of the set meant by `name`, by the rule above;
// for NameCase::Significant simply the stored form of the name.
std::optional<QString> ResolveSetName(DBSERVER& bsets, const QString& name, NameCase mode,
                                      SetAccess access = SetAccess::Read);

// Column lookup: the first record whose SETN is the set meant by `name` and whose
// SETC is `digit` ("1" to "5") becomes current. False (at end) when none, and
// when it cannot be told (LookUpSetColumn tells the two apart).
bool LocateSetColumn(DBSERVER& bsets, const QString& name, const QString& digit, NameCase mode,
                     SetAccess access = SetAccess::Read);
// The same, telling a table that cannot be read from one without the record:
// NOTREAD (with the file and the cause) when the table is not open or a
// record read during the walk failed, including the walk over the names that
// resolves a name whose letter case is ignored. Only ABSENT means no such
// record (the table then at its end).
RECORDLOOK LookUpSetColumn(DBSERVER& bsets, const QString& name, const QString& digit, NameCase mode,
                           SetAccess access = SetAccess::Read);

// The distinct stored set names (trimmed), in file order of their first record.
QStringList SetNames(DBSERVER& bsets);
// The same into `names`, telling a list that could not be read whole: FOUND
// when every record was read (the list may be empty), NOTREAD (the file and
// the cause) when the table is not open or a record read failed; `names`
// then holds what was read and is no list of the sets.
RECORDLOOK ReadSetNames(DBSERVER& bsets, QStringList& names);

// Whether a set of this name exists (as stored; case ignored or not): FOUND,
// ABSENT, or NOTREAD (the file and the cause) when a record could not be
// read and no record read bears the name.
RECORDLOOK LookUpSetName(DBSERVER& bsets, const QString& name, NameCase mode);
// The same as a yes or no, for a question whose answer decides no write.
bool SetNameExists(DBSERVER& bsets, const QString& name, NameCase mode);

// A Standard set: SETX exactly "1" on the record of column "1". FOUND when
// the set is a Standard set, ABSENT when it is not (or there is no such
// set), NOTREAD when that cannot be told (the file and the cause).
RECORDLOOK LookUpStandardSet(DBSERVER& bsets, const QString& name, NameCase mode = NameCase::Ignored);
// The same for the current record (a set's record of column "1", found or
// locked by the caller): FOUND when it bears the Standard mark, ABSENT when
// not, NOTREAD (the cause) when SETX cannot be read.
RECORDLOOK LookUpStandardMark(DBSERVER& bsets);
// The same as a yes or no, for a question whose answer decides no write.
bool IsStandardSet(DBSERVER& bsets, const QString& name, NameCase mode = NameCase::Ignored);

// Why no set can be read from the open table: the field SETN (the set's
// name) or SETC (its column) is missing or not a character field. Empty
// when both are there, and when the table is not open (its opening failed
// and was reported).
QString SetsTableFault(const DBSERVER& bsets);

// The item count of an incomplete set: XSIZ of column "1" when above 0, else
// 0; no value when it cannot be read.
std::optional<int> ReadIncompleteSetSize(DBSERVER& bsets, const QString& name, NameCase mode);
int IncompleteSetSize(DBSERVER& bsets, const QString& name, NameCase mode);   // 0 when it cannot be read

// ---------------------------------------------------------------------------
// layout.dbf

// The layout window's load: trimmed FOID equal to the trimmed format id and
// trimmed LODE equal to the stored form of the name, letter case significant.
bool LocateLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name);
// The same, telling a table that cannot be read from one without the layout.
RECORDLOOK LookUpLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name);

// The identity match (save, name checks, chooser's sample test, rename, delete):
// same format id, name equal ignoring case. A record whose name has exactly the
// given letter case is preferred; otherwise the first match in file order.
bool LocateLayout(DBSERVER& layouts, const QString& foid, const QString& name);
// The same, telling a table that cannot be read from one without the layout.
RECORDLOOK LookUpLayout(DBSERVER& layouts, const QString& foid, const QString& name);

// The identity match as the write of a layout makes it, through a table
// object that may live long (the layout window's own): FOUND (the record
// current), ABSENT, or NOTREAD for what this walk met alone (a record or a
// field that could not be read, a move the engine refused: the record count
// not read, a change that could not go out), never for a fault the object
// met before and still names in LASTERROR (a record lock refused, an earlier
// write that failed).
RECORDLOOK LookUpLayoutToWrite(DBSERVER& layouts, const QString& foid, const QString& name);

// XSIZ -1 on the current record (false at the end, and when XSIZ cannot be read).
bool IsSampleLayout(DBSERVER& layouts);
// The same: FOUND for a SAMPLE layout, ABSENT for another one (or at the
// end), NOTREAD when XSIZ cannot be read.
RECORDLOOK LookUpSampleLayout(DBSERVER& layouts);

// Filters of the layout chooser: FOID equal to the format id (trimmed, exact),
// or the first three characters of FOID equal to those of the family code.
// A record whose FOID cannot be read passes (its reader tells it).
bool SetLayoutFormatFilter(DBSERVER& layouts, const QString& foid);
bool SetFamilyFilter(DBSERVER& table, const QString& family);   // formats.dbf or layout.dbf

// Does a layout's XTRA name the set `setName`? Trimmed, cut to 25, whole name.
bool XtraNamesSet(const QString& xtra, const QString& setName, NameCase mode);

// The set rename's rewrite of XTRA: every record whose XTRA names `oldName`
// gets `newName`. Use NameCase::Significant when another set's name differs
// from the old name only in letter case (its layouts must keep their set).
// Returns the number of records written.
int RetargetLayoutsSet(DBSERVER& layouts, const QString& oldName, const QString& newName, NameCase mode);

// ---------------------------------------------------------------------------
// formats.dbf

// The first record whose trimmed FOID equals the trimmed format id exactly.
bool LocateFormat(DBSERVER& formats, const QString& foid);
// The same, telling a table that cannot be read from one without the format.
RECORDLOOK LookUpFormat(DBSERVER& formats, const QString& foid);

// Why a sheet of fwid x fhig inches (FWID and FHIG of a format record) cannot
// be printed: empty for a sheet of 1 to 50 inches each way; otherwise "the
// sheet size 0 x 11 inches (FWID x FHIG) is not ...".
QString SheetSizeFault(double fwid, double fhig);
