// The set manager (SELECTSET) and its name dialogs without their windows: the
// list of sets, the entry selected, the name checks of the new-set, rename and
// copy dialogs, and the writes behind "&Add New" (ADDSET), "&Rename"
// (RENAMESET) and "&Delete" (DELETESET).
//
// Names are compared as stored (tables/lookups.h): trimmed, cut to the 25
// characters of SETN, whole names, letter case ignored.
#pragma once

#include "tables/lookups.h"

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

// The standard-set test of the set manager before a rename or a delete:
// SETX of the set's column "1" record is exactly "1" (FOUND), or not, or
// there is no such set (ABSENT); NOTREAD, with the cause, when bsets.dbf
// could not be opened (or stayed in a delete's use past the wait) or a
// record could not be read: the dialog then refuses, telling
// StandardUnknownMessage. The rename and the delete test the mark again
// themselves, under their locks.
RECORDLOOK LookUpStandardSetName(const QString& name);
// "Set not renamed" / "Whether this set is a Standard set could not be told
// from bsets.dbf; the set keeps its name." (rename) or "Set not deleted" /
// "...; nothing was deleted.", with the cause.
SETMESSAGE StandardUnknownMessage(bool rename, const QString& cause);

// The answer of a name dialog's "&OK". The dialogs' checks are for the
// user's convenience: the writes (ADDSET, COPYSET, RENAMESET) look for the
// name again themselves, under their locks, by the same rule.
enum class NAMECHECK {
    FREE,        // accepted: the dialog ends with 1 and CNEWNAME = the trimmed name
    TAKEN,       // the duplicate warning; the dialog stays open
    EMPTY,       // the error beep; the dialog stays open
    UNREAD,      // whether the name is taken could not be told (NameUncheckedMessage); the dialog stays open
};
// The new-set and rename dialogs check against the set manager's list (a set's
// own name counts as taken); an empty name is refused with a beep after the
// duplicate test. The copy dialog checks bsets.dbf itself: UNREAD, with the
// cause in *cause, when bsets.dbf could not be opened or a record could not
// be read and no record read bears the name.
NAMECHECK CheckListName(const QStringList& list, const QString& typed);
NAMECHECK CheckCopyName(const QString& typed, QString* cause = nullptr);
// "Name not checked" / "Whether a set of that name is in bsets.dbf could not
// be told, so the name was not taken.", with the cause.
SETMESSAGE NameUncheckedMessage(const QString& cause);

// The square types of the new-set dialog (NTYPE).
enum SQUARETYPE { ANYCOMBINATION = 1, TEXTONLY = 2, IMAGESONLY = 3, TEXTANDIMAGES = 4 };

// ADDSET: appends the five records of a new set (SETN the trimmed name cut to
// 25, SETC "1" to "5", THD the header spec, TTH the column letter, the items
// by square type) as one unit: all five or none, also for a writer killed
// part-way (the next opener cuts the records off). The name is looked for in
// bsets.dbf under the unit, which holds the table's writer lock (as every
// write that gives a set its name holds it) from before the look to the
// commit, so no two workstations both find a name free: a name some set
// bears (trimmed, cut to 25, any letter case) is refused (*told: "A set with
// that name already exists. The new set was not added; nothing was written
// to bsets.dbf."), and so is one whose look met a record that could not be
// read ("Whether a set of that name is in bsets.dbf could not be told. ...",
// with the cause). A delete of a set at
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
// otherwise nothing changes. Under those locks the set's records are looked
// at again: still the set's (else NOTFOUND), and not a Standard set (SETX of
// column 1 exactly "1": STANDARD). The new name is looked for in bsets.dbf
// under the change's unit, which holds the table's writer lock (as every
// write that gives a set its name holds it) from before the look to the
// commit, so no two workstations both find a name free: a name some set
// bears, the set's own in any letter case included, is refused (TAKEN),
// and so is one whose look met a record that could not be read
// (NAMEUNREAD). A record that cannot be read while the set's records are
// looked up or looked at again refuses the rename (FAILED, with the cause).
// A failed write is undone. A layout whose XTRA
// differs from the old name only in letter case keeps its set when another
// set bears that spelling.
enum class RENAMERESULT {
    RENAMED,
    NOLAYOUTS,     // layout.dbf could not be opened
    LAYOUTLOCKED,  // a layout using the set is locked by another workstation (*what: its name)
    SETLOCKED,     // a record of the set itself is locked by another workstation (*what: its column letter)
    NOSETS,        // bsets.dbf could not be opened
    DELETING,      // another workstation was deleting a set past the wait (bsets.dbf in its exclusive use)
    NOTFOUND,      // no record of the set, or its records no longer bear its name under the locks
    STANDARD,      // a Standard set, which keeps its name (StandardRenameMessage)
    TAKEN,         // a set bears the new name (*what: a roll-back that failed, if any)
    NAMEUNREAD,    // whether a set bears the new name could not be told (*what: the cause)
    FAILED,        // a lock, a read or a write failed; what was written is undone (*what: the table engine's words)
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
//   STANDARD      StandardRenameMessage()
//   TAKEN         "A set with that name already exists. The set keeps its
//                 name; nothing was written to bsets.dbf."
//   NAMEUNREAD    "Whether a set of that name is in bsets.dbf could not be
//                 told. The set keeps its name; ...", with the cause
SETMESSAGE RenameFailureMessage(RENAMERESULT result, const QString& what = QString());

// DELETESET: removes the set's column records for good (they are marked
// deleted as one unit, then the table is packed, which needs it
// exclusively). The number of records removed; -1 when nothing is deleted,
// and the window warns with DeleteFailureMessage(*why): *why is empty when
// bsets.dbf could not be opened for exclusive use, is the text of
// StandardDeleteMessage for a Standard set (SETX of column 1 exactly "1",
// read in the delete's exclusive use; a mark that cannot be read refuses
// the delete, with the cause), otherwise it says what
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
