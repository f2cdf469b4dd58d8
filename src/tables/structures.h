// The structures of the three design tables as the table engine creates
// them, built from the field lists (fieldlists.h), the one place where the
// fields are written down. The data tool makes the delivered tables with
// them and the tests make their small tables with them.
#pragma once

#include "platform/dbf/dbf.h"
#include "tables/fieldlists.h"

#define CVD_STRUCTURE_ROW(TABLE, FIELD, TYPE, LEN, DEC) \
    s.append(DBSTRUCTROW{QStringLiteral(#FIELD), QLatin1Char(#TYPE[0]), LEN, DEC});

// formats.dbf: 35 fields.
inline DBSTRUCTURE FormatsStructure()
{
    DBSTRUCTURE s;
    CVD_FORMATS_FIELDS(CVD_STRUCTURE_ROW)
    return s;
}

// bsets.dbf: 69 fields, 32 of them memos.
inline DBSTRUCTURE BsetsStructure()
{
    DBSTRUCTURE s;
    CVD_BSETS_FIELDS(CVD_STRUCTURE_ROW)
    return s;
}

// layout.dbf: 92 fields, 42 of them memos.
inline DBSTRUCTURE LayoutsStructure()
{
    DBSTRUCTURE s;
    CVD_LAYOUTS_FIELDS(CVD_STRUCTURE_ROW)
    return s;
}

#undef CVD_STRUCTURE_ROW
