// cvd_e2e_layoutmark <layout.dbf> <format> <name> <xsiz>
//
// Another workstation that changes a layout's size mark: it opens the
// layouts table shared, as any workstation does, finds the layout of that
// format and name, and writes its XSIZ (-1: the layout is a SAMPLE) as one
// change under the record's lock. Nothing else is written.
#include "platform/dbf/dbf.h"
#include "tables/lookups.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: cvd_e2e_layoutmark <layout.dbf> <format> <name> <xsiz>\n");
        return 2;
    }
    DBSERVER table(QString::fromLocal8Bit(argv[1]), true, false);
    if (!table.USED()) {
        std::fprintf(stderr, "cvd_e2e_layoutmark: %s cannot be opened\n", argv[1]);
        return 1;
    }
    const RECORDLOOK look = LookUpLayout(table, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!look.FOUND()) {
        std::fprintf(stderr, "cvd_e2e_layoutmark: no layout \"%s\" of %s (%s)\n", argv[3], argv[2],
                     qPrintable(look.CAUSE));
        return 1;
    }
    if (!table.RLOCK() || !table.PUTRECORD({{QStringLiteral("XSIZ"), QString::fromLocal8Bit(argv[4]).toInt()}})) {
        std::fprintf(stderr, "cvd_e2e_layoutmark: not written: %s\n", qPrintable(table.LASTERROR()));
        return 1;
    }
    table.CLOSE();
    return 0;
}
