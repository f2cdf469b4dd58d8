// What a layout's loading cannot use, gathered while the layout is read so
// that the window tells the user once, in one message, after the loading:
// slots whose descriptor names no object kind or whose geometry cannot be
// read, pictures that do not decode (the sheet size of formats.dbf is
// checked by tables/lookups.h, SheetSizeFault). What a slot's object may get
// wrong beyond its geometry is asked of its kind (layout/kindtable.h): a
// card grid of an absurd size, a rich text the reader refuses, the picture
// files it shows.
#pragma once

#include "layout/kindtable.h"

#include <QList>
#include <QString>

#include <functional>

struct LOADPROBLEM {
    int SLOT = 0;       // the slot, 1 to 42; 0 for the record as a whole
    QString WHAT;       // what is wrong, a sentence without the slot
    // An object of a kind this program does not know: not shown, kept as it
    // is stored. Nothing is damaged (a later program may know the kind).
    bool UNKNOWNKIND = false;
    bool operator==(const LOADPROBLEM&) const = default;
};

// Why a descriptor cannot be built; empty when it can (or is blank). The
// kind is column 80, a letter of the table of kinds (D, N, R, B and I); the
// geometry is columns 52-71, four numbers of five columns (blanks, an
// optional sign, digits, blanks); then the kind's own check; the width and
// height above 0.
QString DescriptorFault(const OBJECTSPEC& spec);

// The problems of a layout record's slots, slot 1 first: a descriptor that
// cannot be built (the slot is left out; an object of an unknown kind is
// kept, UNKNOWNKIND), then, when pictureFault is given,
// each picture file of a slot for which it gives a reason (a file that
// exists but does not decode). pictureFault(file) returns "" for a usable
// picture. When richFault is given, each rich-text field's stored text for
// which it gives a reason (rich text the reader refuses) is named too: the
// field shows no text and keeps its stored text. richFault(text) returns ""
// for a readable text.
QList<LOADPROBLEM> LayoutSlotProblems(const LAYOUTFIELDS& fields,
                                      const std::function<QString(const QString& file)>& pictureFault = {},
                                      const std::function<QString(const QString& text)>& richFault = {});

// The one message of a loading: the table and the record it read, then one
// line per problem ("Slot 7: ...", a problem of the whole record as a
// sentence of its own), each naming what was left out.
QString LoadProblemsText(const QString& table, const QString& record, const QList<LOADPROBLEM>& problems);
// The title of that message: "Damaged table" when anything is damaged;
// when every problem is an object of an unknown kind, "Object not shown"
// (several: "Objects not shown").
QString LoadProblemsTitle(const QList<LOADPROBLEM>& problems);
