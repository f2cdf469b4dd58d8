// Telling a memo file that does not hold the texts its table names (a file
// garbled throughout, another file under its name) from one that does, as
// far as the bytes tell them apart: reading a field gives whatever bytes
// stand at its block, and such a file's texts would be shown and printed.
#pragma once

#include <QString>
#include <QStringList>

// The signs seen in the memo file of `table` for the memo fields named of
// record `recno`, one line each, empty when none is seen (or the table has
// no memo file):
//  - the header gives a next free block of 0 or past the blocks the file holds;
//  - texts without the end mark a stored text ends with (two 0x1A bytes);
//  - texts holding control codes no stored text holds (0x00 to 0x1F but
//    tab, line feed and carriage return).
// A pointer past the end of the memo file is not among them: reading the
// field tells it.
QStringList DbMemoFaults(const QString& table, int recno, const QStringList& fields);

// The memo file DbMemoFaults looks at ("" when the table has none).
QString DbMemoPath(const QString& table);

// DbMemoFaults told as one ignorable corruption error of the memo file,
// naming `what` (the record as the user knows it). True when nothing was
// seen.
bool DbTellMemoFaults(const QString& table, int recno, const QStringList& fields, const QString& what);
