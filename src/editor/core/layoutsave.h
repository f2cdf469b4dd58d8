// The write of a layout's record by a save, without the window: the record
// found (or added) and written whole, as the layout window's Save makes it.
#pragma once

#include "layout/layoutslots.h"
#include "platform/dbf/dbf.h"

#include <QString>

class LAYOUTS;

// Writes the layout of format `format` named `key` into layout.dbf: its
// record overwritten (one other than `heldRecno`, the record the caller
// holds locked, only under its lock) or, when there is none, a record
// appended with the format and the name; then `values` written whole or not
// at all. Empty on success, with *recno the record written; otherwise what
// the save tells, and the record (a record being appended: none) and the
// memo file are as they were. The caller commits.
QString WriteLayoutRecord(LAYOUTS& layouts, const QString& format, const QString& key,
                          const DBSERVER::FIELDVALUES& values, int heldRecno, int* recno);

// Why a save is refused while the model holds slot texts that could not be
// read from the layout record (LAYOUTSLOTS::ENTRY::UNREAD, objects only: a
// free slot's text is not kept by a save): such a text is held as empty, and
// a save, over the loaded record or under a new name, would write that empty
// text in its place. The text names the slots, the memo file `memoFile` and
// each cause, and that the layout record keeps its texts on disk. Empty when
// every object's text was read.
QString UnreadTextsRefusal(const LAYOUTSLOTS& held, const QString& memoFile);
