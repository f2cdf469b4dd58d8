// The layout record's store: the one place that knows which fields of a
// layout.dbf record hold a layout and how the model is read from them and
// written to them. OB1 to OB42 hold the slots' descriptors, OT1 to OT42 the
// slot texts (memo fields), XTRA the set in use, DSTAMP and TSTAMP when the
// layout was saved. The window, the data tool and the tests read and write
// a layout record through these functions alone; FOID, LODE and XSIZ (the
// record's key and the sample mark) stay with the layout table.
//
// The layout record of layout.dbf, field by field (type, width):
//   LODE        C 40   the layout's name (the table's key)
//   FOID        C 4    the sheet format it is laid out on
//   XTRA        C 25   the set in use                           (this store)
//   OB1..OB42   C 80   the slots' object descriptors, slot 1 first
//                      (layout/descriptor.h: 80 columns each)    (this store)
//   OT1..OT42   M 10   the slots' texts: rich text, picture file, board
//                      (memo fields; the record holds the block number)
//                                                                (this store)
//   XSIZ        N 5    -1 marks a SAMPLE layout
//   YSIZ        N 5    not read by the program
//   MSIZ        N 6.3  not read by the program
//   DSTAMP      C 8    the day of the last save, "yyyymmdd"      (this store)
//   TSTAMP      C 8    its time, "hh:mm:ss"                      (this store)
//
// A record is reached through two small functions, so that the same code
// reads a table's current record and a record being built in memory.
#pragma once

#include "layout/layoutslots.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

class LAYOUTDOC;

// A field's value by its name (an unknown field: an invalid value).
using RECORDGET = std::function<QVariant(const QString& field)>;
// Puts a field's value; false when it cannot be put.
using RECORDPUT = std::function<bool(const QString& field, const QVariant& value)>;
// The values of one change of a record, field by field, in writing order.
using RECORDVALUES = QList<QPair<QString, QVariant>>;

// The names of slot n's fields (n from 1 to 42): its descriptor "OBn" and
// its text "OTn".
QString SlotSpecField(int n);
QString SlotTextField(int n);
// The slot whose descriptor or text field the name is (any letter case);
// 0 for any other field.
int SlotOfField(const QString& field);

// DSTAMP and TSTAMP of a save: "yyyymmdd" and "hh:mm:ss" on the 24-hour clock.
QString SaveDateStamp(const QDate& date);
QString SaveTimeStamp(const QTime& time);

// The slot fields of a record, slot 1 first, all 42 (a missing field reads
// as empty).
LAYOUTFIELDS ReadSlotFields(const RECORDGET& get);
// The slot fields given (slot 1 first, as many slots as fields.OB holds; a
// missing slot text is empty) as values to put; no OT field for the slots
// in fields.KEPTTEXTS.
RECORDVALUES SlotFieldValues(const LAYOUTFIELDS& fields);
// The stamps of a save at when, as values to put.
RECORDVALUES StampValues(const QDateTime& when);
// The set in use as a value to put.
RECORDVALUES SetValues(const QString& set);
// Puts each value in order; false at the first that cannot be put.
bool PutValues(const RECORDVALUES& values, const RECORDPUT& put);

// Reads a layout record into the model: its 42 slots (LAYOUTDOC::LOAD) and
// the set in use (XTRA, blank-trimmed). Gives the slot fields as read, for
// the load's own check.
LAYOUTFIELDS LoadLayoutRecord(const RECORDGET& get, LAYOUTDOC& doc);
// What a save writes into the layout record, from the model alone: the 42
// slots (LAYOUTDOC::SAVEFIELDS, which compresses the slots), the stamps of
// when and the set in use.
RECORDVALUES SaveLayoutValues(LAYOUTDOC& doc, const QDateTime& when);
