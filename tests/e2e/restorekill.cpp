// cvd_e2e_restorekill <data folder> <backup folder> <point> <pass>
//
// A restore of the data files cut short: in the data folder it backs the
// data files up into the backup folder with the program's own backup
// (CopyDataFilesTo), then changes the first format's description in
// formats.dbf ("changed after the backup"), and restores from the backup
// with the program's own restore (RestoreDataFilesFrom). At the given pass
// of the restore's named point (as "group:renamed" 2: two files put in
// place) it kills itself with SIGKILL, as a machine switched off would end.
// Code 1, and a line on the error stream, when the restore ends without
// reaching the point; 3 when the backup or the change fails.
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "shell/core/backup.h"
#include "support/dbhook.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string stopPoint;
int passesLeft = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: cvd_e2e_restorekill <data folder> <backup folder> <point> <pass>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString backup = QString::fromLocal8Bit(argv[2]);
    stopPoint = argv[3];
    passesLeft = QString::fromLocal8Bit(argv[4]).toInt();
    if (passesLeft < 1 || !QDir::setCurrent(folder)) {
        std::fprintf(stderr, "cvd_e2e_restorekill: bad arguments\n");
        return 2;
    }
    SetDataFolder(folder);
    QString why;
    if (!CopyDataFilesTo(backup, &why)) {
        std::fprintf(stderr, "cvd_e2e_restorekill: the backup failed: %s\n", qPrintable(why));
        return 3;
    }
    {
        DBSERVER formats(QStringLiteral("formats.dbf"), true, false);
        if (!formats.USED() || !formats.GOTO(1)
            || !formats.FIELDPUT(QStringLiteral("FODE"), QStringLiteral("changed after the backup"))
            || !formats.COMMIT()) {
            std::fprintf(stderr, "cvd_e2e_restorekill: formats.dbf could not be changed\n");
            return 3;
        }
        formats.CLOSE();
    }
    DbSetTestHook([](const char* point) {
        if (stopPoint == point && --passesLeft == 0)
            ::kill(::getpid(), SIGKILL);
    });
    const bool restored = RestoreDataFilesFrom(backup, &why);
    std::fprintf(stderr, "cvd_e2e_restorekill: the restore ended (%s) without reaching %s\n",
                 restored ? "done" : qPrintable(why), stopPoint.c_str());
    return 1;
}
