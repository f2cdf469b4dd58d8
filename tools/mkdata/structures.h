// The field lists of the delivered tables. Those of the three design tables
// (formats.dbf, bsets.dbf, layout.dbf) are the table classes' own:
// FormatsStructure(), BsetsStructure() and LayoutsStructure().
#pragma once

#include "platform/dbf/dbf.h"
#include "tables/structures.h"

namespace mkdata {

DBSTRUCTURE syssetStructure();     // sysset.dbf
DBSTRUCTURE bcalledStructure();    // bcalled.dbf, the caller's session table
DBSTRUCTURE boardStructure();      // bboards.dbf, bboards52.dbf, analyze.dbf

// Bytes of one record, the deletion flag included.
int recordLength(const DBSTRUCTURE& s);
// Position of a field by name (0-based), -1 when missing.
int fieldIndex(const DBSTRUCTURE& s, const QString& name);

} // namespace mkdata
