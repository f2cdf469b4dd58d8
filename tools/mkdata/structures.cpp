/*
 * Builds the field lists of three tables and answers two questions about any field list: how many
 * bytes one record takes, and where a named field sits. Every list is built with row, which turns
 * a one-letter type into the QChar that DBSTRUCTROW holds.
 */
#include "structures.h"

namespace mkdata {

namespace {

DBSTRUCTROW row(const QString& name, char type, int len, int dec = 0)
{
    return DBSTRUCTROW{name, QLatin1Char(type), len, dec};
}

} // namespace

DBSTRUCTURE syssetStructure()
{
    DBSTRUCTURE s;
    s << row("LPMFEDGE", 'L', 1) << row("LRITEDGE", 'L', 1) << row("LPSETSIZ", 'L', 1)
      << row("NETPATH", 'C', 80) << row("LPJSPOOL", 'L', 1);
    return s;
}

DBSTRUCTURE bcalledStructure()
{
    DBSTRUCTURE s;
    s << row("SETNAME", 'C', 25) << row("COL", 'N', 1) << row("ROW", 'N', 2) << row("CALLED", 'L', 1)
      << row("CORD", 'N', 3) << row("CDAT", 'D', 8) << row("CTIM", 'C', 8);
    return s;
}

DBSTRUCTURE boardStructure()
{
    DBSTRUCTURE s;
    // Twenty-five two-digit numeric fields, B1 to B25, then SEQ. With the flag byte, a record is 1
    // + 25*2 + 4 = 55 bytes.
    for (int n = 1; n <= 25; ++n)
        s << row(QStringLiteral("B%1").arg(n), 'N', 2);
    s << row("SEQ", 'N', 4);
    return s;
}

int recordLength(const DBSTRUCTURE& s)
{
    // Starts at 1 for the deletion flag byte.
    int len = 1;
    for (const auto& r : s)
        len += r.LEN;
    return len;
}

int fieldIndex(const DBSTRUCTURE& s, const QString& name)
{
    // The match ignores case, so "seq" finds SEQ. With duplicate names, the first one wins.
    for (int i = 0; i < s.size(); ++i)
        if (s[i].NAME.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace mkdata
