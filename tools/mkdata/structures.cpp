#include "structures.h"

namespace mkdata {

namespace {

DBSTRUCTROW row(const QString& name, char type, int len, int dec = 0)
{
    return DBSTRUCTROW{name, QLatin1Char(type), len, dec};
}

} // namespace

DBSTRUCTURE formatsStructure()
{
    DBSTRUCTURE s;
    s << row("FOID", 'C', 4) << row("FODE", 'C', 40) << row("FORI", 'C', 1) << row("FSID", 'C', 1)
      << row("FHIG", 'N', 6, 3) << row("FWID", 'N', 6, 3) << row("SUBH", 'N', 6, 3) << row("SUBW", 'N', 6, 3)
      << row("NSUB", 'N', 2) << row("SCAL", 'N', 5, 2)
      << row("XDEV", 'N', 4) << row("YDEV", 'N', 4) << row("SDEV", 'N', 4);
    for (int n = 1; n <= 10; ++n)
        s << row(QStringLiteral("X%1UP").arg(n), 'N', 6, 3) << row(QStringLiteral("Y%1UP").arg(n), 'N', 6, 3);
    s << row("SHIG", 'N', 5) << row("SWID", 'N', 5);
    return s;
}

DBSTRUCTURE bsetsStructure()
{
    DBSTRUCTURE s;
    s << row("SETN", 'C', 25) << row("SETC", 'C', 1) << row("SETX", 'C', 1);
    s << row("THD", 'C', 72);
    for (int n = 1; n <= 15; ++n)
        s << row(QStringLiteral("TO%1").arg(n), 'C', 72);
    s << row("IHD", 'C', 72);
    for (int n = 1; n <= 15; ++n)
        s << row(QStringLiteral("IM%1").arg(n), 'C', 72);
    s << row("TTH", 'M', 10);
    for (int n = 1; n <= 15; ++n)
        s << row(QStringLiteral("TT%1").arg(n), 'M', 10);
    s << row("ITH", 'M', 10);
    for (int n = 1; n <= 15; ++n)
        s << row(QStringLiteral("IT%1").arg(n), 'M', 10);
    s << row("XSIZ", 'N', 5) << row("YSIZ", 'N', 5);
    return s;
}

DBSTRUCTURE layoutStructure()
{
    DBSTRUCTURE s;
    s << row("LODE", 'C', 40) << row("FOID", 'C', 4) << row("XTRA", 'C', 25);
    for (int n = 1; n <= 42; ++n)
        s << row(QStringLiteral("OB%1").arg(n), 'C', 80);
    for (int n = 1; n <= 42; ++n)
        s << row(QStringLiteral("OT%1").arg(n), 'M', 10);
    s << row("XSIZ", 'N', 5) << row("YSIZ", 'N', 5) << row("MSIZ", 'N', 6, 3)
      << row("DSTAMP", 'C', 8) << row("TSTAMP", 'C', 8);
    return s;
}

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
    for (int n = 1; n <= 25; ++n)
        s << row(QStringLiteral("B%1").arg(n), 'N', 2);
    s << row("SEQ", 'N', 4);
    return s;
}

int recordLength(const DBSTRUCTURE& s)
{
    int len = 1;
    for (const auto& r : s)
        len += r.LEN;
    return len;
}

int fieldIndex(const DBSTRUCTURE& s, const QString& name)
{
    for (int i = 0; i < s.size(); ++i)
        if (s[i].NAME.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace mkdata
