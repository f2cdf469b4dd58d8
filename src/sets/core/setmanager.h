// The set manager (SELECTSET) and its name dialogs without their windows: the
// list of sets, the entry selected, the name checks of the new-set, rename and
// copy dialogs, and the writes behind "&Add New" (ADDSET), "&Rename"
// (RENAMESET) and "&Delete" (DELETESET).
//
// Names are compared as stored (tables/lookups.h): trimmed, cut to the 25
// characters of SETN, whole names, letter case ignored.
#pragma once

#include <QString>
#include <QStringList>

// The list of the set manager: one entry per distinct SETN as stored (blank-
// padded to 25), in the order of the unique index "usets" on "SETN", which is
// written anew in the data folder. The list is read between the changes of
// other workstations: an add or a copy of a set under way is waited for, a
// rename whose records bear two names meanwhile too, and a delete
// (OpenSetsTable), each for the usual lock wait, told in the status bar; so
// each set is listed once, as it stands before or after such a change.
// Empty when bsets.dbf cannot be opened (*fault: "the table could not be
// read (<the engine's words>), so no set is listed", the engine's error box
// kept back so that it is told once), and when it has no usable set-name
// or column field: *fault (when given) then says what the table lacks
// (tables/lookups.h, SetsTableFault); empty too when a wait gave up
// (*fault: "another workstation is deleting a set (...), so no set is
// listed; ..." or "the list gave up its wait (<what the lock told>), so no
// set is listed; ...") or the names kept changing under the locks.
QStringList FillSetList(QString* fault = nullptr);

// The list box keeps its entries sorted without regard to case: the order the
// window shows and the positions the functions below take (1-based).
QStringList SortedSetList(const QStringList& names);

// The entry (1-based) whose name is `name` as a whole name, case ignored; 0
// when none (FINDITEMCS of a trimmed name, the padded item search of the
// dialogs).
int FindSetEntry(const QStringList& list, const QString& name);

// The entry selected when the set manager opens with the opener's set name:
// that set's entry, else entry 1; 0 for an empty list.
int InitialSetEntry(const QStringList& list, const QString& current);

// Messages of the set manager, title and text.
struct SETMESSAGE {
    QString TITLE;
    QString TEXT;
};
SETMESSAGE CloseLayoutsMessage();        // rename while a layout window is open
SETMESSAGE StandardRenameMessage();      // "This Standard set can not be renamed."
SETMESSAGE StandardDeleteMessage();      // "This Standard set can not be deleted."
SETMESSAGE DeleteQuestion();             // "Delete the selected set?"
SETMESSAGE DuplicateNameMessage();       // "A set with that name already exists."
// A sets table FillSetList refuses: title and text naming bsets.dbf and what
// it lacks.
SETMESSAGE SetsTableFaultMessage(const QString& fault);

// The standard-set test before a rename or a delete: SETX of the set's column
// "1" record is exactly "1".
bool IsStandardSetName(const QString& name);

// The answer of a name dialog's "&OK".
enum class NAMECHECK {
    FREE,        // accepted: the dialog ends with 1 and CNEWNAME = the trimmed name
    TAKEN,       // the duplicate warning; the dialog stays open
    EMPTY,       // the error beep; the dialog stays open
};
// The new-set and rename dialogs check against the set manager's list (a set's
// own name counts as taken); an empty name is refused with a beep after the
// duplicate test. The copy dialog checks bsets.dbf itself.
NAMECHECK CheckListName(const QStringList& list, const QString& typed);
NAMECHECK CheckCopyName(const QString& typed);

// The square types of the new-set dialog (NTYPE).
enum SQUARETYPE { ANYCOMBINATION = 1, TEXTONLY = 2, IMAGESONLY = 3, TEXTANDIMAGES = 4 };

// ADDSET: appends the five records of a new set (SETN the trimmed name cut to
// 25, SETC "1" to "5", THD the header spec, TTH the column letter, the items
// by square type) as one unit: all five or none, also for a writer killed
// part-way (the next opener cuts the records off). A delete of a set at
// another workstation is waited for (OpenSetsTable). False when bsets.dbf
// cannot be opened (or stayed in the delete's use past the wait:
// SetsDeletingText), the change cannot begin (its journal cannot be written:
// nothing is written) or a record cannot be written; records already
// appended are then cut off again. The add tells nothing itself (no error
// box comes up in the middle of it): *told gets the one message for its
// failure, with the cause of the error met ("The new set could not be
// added; nothing was written to bsets.dbf." or "The new set could not be
// written to bsets.dbf; the table holds no record of it.", and the cause).
bool ADDSET(const QString& name, int type, QString* told = nullptr);

// RENAMESET: gives the set `oldName` the name `newName` and moves the
// layouts that use it (layout.dbf XTRA) over to it. Before anything is
// written, layout.dbf must open and every layout record to rewrite must be
// locked, and bsets.dbf must open (a delete of a set at another workstation
// is waited for, OpenSetsTable) and the set's own records must be locked;
// otherwise nothing changes. A failed write is undone. A layout whose XTRA
// differs from the old name only in letter case keeps its set when another
// set bears that spelling.
enum class RENAMERESULT {
    RENAMED,
    NOLAYOUTS,     // layout.dbf could not be opened
    LAYOUTLOCKED,  // a layout using the set is locked by another workstation (*what: its name)
    SETLOCKED,     // a record of the set itself is locked by another workstation (*what: its column letter)
    NOSETS,        // bsets.dbf could not be opened
    DELETING,      // another workstation was deleting a set past the wait (bsets.dbf in its exclusive use)
    NOTFOUND,      // no record of the set
    FAILED,        // a lock or a write failed; what was written is undone (*what: the table engine's words)
};
RENAMERESULT RENAMESET(const QString& oldName, const QString& newName, QString* what = nullptr);
// The warning for a result other than RENAMED (title "Set not renamed"),
// with what RENAMESET gave in *what:
//   LAYOUTLOCKED  "The layout "<name>", which uses this set, is in use on
//                 another workstation (its record in layout.dbf is locked);
//                 the set keeps its name."
//   SETLOCKED     "Column <letter> of this set is locked in bsets.dbf by
//                 another workstation, which is saving or reading the set;
//                 the set keeps its name. Rename it again once it is free."
SETMESSAGE RenameFailureMessage(RENAMERESULT result, const QString& what = QString());

// DELETESET: removes the set's column records for good (they are marked
// deleted as one unit, then the table is packed, which needs it
// exclusively). The number of records removed; -1 when nothing is deleted,
// and the window warns with DeleteFailureMessage(*why): *why is empty when
// bsets.dbf could not be opened for exclusive use, otherwise it says what
// failed (in the table engine's words) and what the table holds. A set
// deleted whose table could not be packed (or flushed) afterwards gives the
// count and *why saying so (its records stay in the file, marked deleted;
// or, for a pack stopped past its last point of return, the next opening
// of bsets.dbf finishes it; or, for a pack whose new files are in place but
// whose memo file could not be opened again, the records are out of the
// file); the window tells it with DeletePackMessage.
int DELETESET(const QString& name, QString* why = nullptr);
SETMESSAGE DeleteFailureMessage(const QString& why = QString());
SETMESSAGE DeletePackMessage(const QString& why);

// The entry selected after a delete: the same position, or the last entry
// when the position now lies past the end; 0 for an empty list.
inline int EntryAfterSetDelete(int position, int count)
{
    if (count <= 0)
        return 0;
    return position > count ? count : (position < 1 ? 1 : position);
}
