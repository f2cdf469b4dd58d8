// The write of a layout's record by a save, without the window: the record
// found (or added) and written whole, as the layout window's Save makes it.
#pragma once

#include "layout/layoutslots.h"
#include "platform/dbf/dbf.h"

#include <QString>

class LAYOUTS;

// Writes the layout of format `format` named `key` into layout.dbf, as the
// save dialog settled it: `askedRecno` is the record the user agreed to
// overwrite (the dialog's question "Name already exists."), 0 when no layout
// of the format had the name. The write finds the layout itself, under
// layout.dbf's writer lock (a change of its own, DBUNIT), so that another
// workstation's write of the same name waits for it or it for that one; it
// writes only what the user was asked about:
//   - the record of that name overwritten when it is the record asked about
//     (one other than `heldRecno`, the record the caller holds locked, only
//     under its lock) and no SAMPLE (XSIZ -1);
//   - a record appended with the format and the name when the name was new
//     to the dialog and still no layout of the format has it;
// then `values` written whole or not at all. A look that cannot tell (a
// record that could not be read), a SAMPLE, or a layout that is not the one
// asked about (another workstation saved a layout of that name, or renamed
// or deleted the one asked about, meanwhile) refuses with nothing written.
// Empty on success, with *recno the record written; otherwise what the save
// tells, and the record (a record being appended: none) and the memo file
// are as they were. The caller commits.
QString WriteLayoutRecord(LAYOUTS& layouts, const QString& format, const QString& key,
                          const DBSERVER::FIELDVALUES& values, int heldRecno, int askedRecno, int* recno);

// Why a save is refused while the model holds slot texts that could not be
// read from the layout record (LAYOUTSLOTS::ENTRY::UNREAD, objects only: a
// free slot's text is not kept by a save): such a text is held as empty, and
// a save, over the loaded record or under a new name, would write that empty
// text in its place. The text names the slots, the memo file `memoFile` and
// each cause, and that the layout record keeps its texts on disk. Empty when
// every object's text was read.
QString UnreadTextsRefusal(const LAYOUTSLOTS& held, const QString& memoFile);
