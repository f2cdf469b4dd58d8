// The field lists of the delivered tables.
#pragma once

#include "platform/dbf/dbf.h"

namespace mkdata {

DBSTRUCTURE formatsStructure();    // formats.dbf, 35 fields
DBSTRUCTURE bsetsStructure();      // bsets.dbf, 69 fields (32 memo)
DBSTRUCTURE layoutStructure();     // layout.dbf, 92 fields (42 memo)
DBSTRUCTURE syssetStructure();     // sysset.dbf
DBSTRUCTURE bcalledStructure();    // bcalled.dbf, the caller's session table
DBSTRUCTURE boardStructure();      // bboards.dbf, bboards52.dbf, analyze.dbf

// Bytes of one record, the deletion flag included.
int recordLength(const DBSTRUCTURE& s);
// Position of a field by name (0-based), -1 when missing.
int fieldIndex(const DBSTRUCTURE& s, const QString& name);

} // namespace mkdata
