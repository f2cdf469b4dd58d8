// A data folder with a small bsets.dbf (the sets of the set library's
// fixture) for the caller's session table.
#pragma once

#include "caller/core/session.h"
#include "platform/sys/sys.h"
#include "sets/core/fixture.h"
#include "sets/core/setstore.h"

class SessionTest : public SetsTest {
protected:
    // The columns of a full set of numbers 1 to 75 under headers B to O.
    static SETCOLUMNS FullColumns()
    {
        SETCOLUMNS cols;
        for (int c = 1; c <= 5; ++c) {
            cols[size_t(c - 1)][0] = SETBOX{HeaderTextSpec(), ColumnLetter(c), {}, {}};
            for (int i = 1; i <= 15; ++i)
                cols[size_t(c - 1)][size_t(i)] =
                    SETBOX{TextOnlyItemSpec(), QString::number(15 * (c - 1) + i), {}, {}};
        }
        return cols;
    }
    // The session table's records: COL, ROW, CALLED, CORD, CTIM.
    std::vector<std::vector<QString>> Session()
    {
        return ReadTable(root + "bcalled.dbf", {"COL", "ROW", "CALLED", "CORD", "CTIM"});
    }
};
