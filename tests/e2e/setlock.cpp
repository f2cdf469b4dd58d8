// cvd_e2e_setlock <data folder> <set name> <seconds> <ready file>
//
// Another workstation that is changing a set and has stopped: it opens the
// data folder's bsets.dbf shared, locks the column records of the named set
// (trimmed SETN equal to the name, letter case ignored) for writing, as a
// save of the set does, creates the ready file once it holds them, and keeps
// them for the given number of seconds (or until it is ended). It writes
// nothing.
#include "platform/dbf/dbf.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: cvd_e2e_setlock <data folder> <set name> <seconds> <ready file>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]).trimmed();
    const int seconds = QString::fromLocal8Bit(argv[3]).toInt();
    DBSERVER bsets(folder + QStringLiteral("/bsets.dbf"), true, false);
    if (!bsets.USED()) {
        std::fprintf(stderr, "cvd_e2e_setlock: bsets.dbf cannot be opened\n");
        return 1;
    }
    QList<int> records;
    for (bsets.GOTOP(); !bsets.ISEOF(); bsets.SKIP())
        if (bsets.FIELDGET(QStringLiteral("SETN")).text().value_or(QString()).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            records << bsets.RECNO();
    if (records.size() != 5 || !bsets.LOCKRECORDS(records, false, 0)) {
        std::fprintf(stderr, "cvd_e2e_setlock: the set's five records cannot be locked (%d found)\n",
                     int(records.size()));
        return 1;
    }
    QFile ready(QString::fromLocal8Bit(argv[4]));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    ::sleep(unsigned(seconds));
    bsets.UNLOCK();
    bsets.CLOSE();
    return 0;
}
