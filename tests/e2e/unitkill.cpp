// cvd_e2e_unitkill <data folder> <set> <new name> <point> <pass> <ready file> <release file> <seconds>
//
// Another workstation that dies in the middle of a set rename: in the data
// folder it renames the set with the program's own rename (RENAMESET, which
// rewrites the set's records in bsets.dbf and the layouts of layout.dbf that
// use it as one unit under a journal), and stops at the given pass of the
// table engine's named write point (as "putrecord:record-written" 7: the
// set's five records and two layouts written). There it creates the ready
// file and holds everything the rename holds (the tables' writer locks, the
// records' locks, the journal) until the release file appears or the given
// number of seconds has passed, then kills itself with SIGKILL, as a
// workstation switched off would end. Code 1, and a line on the error
// stream, when the rename ends without reaching the point.
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "sets/core/setmanager.h"
#include "support/dbhook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string stopPoint;
int passesLeft = 0;
QString readyFile, releaseFile;
int holdSeconds = 0;

void StopHere()
{
    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly) || ready.write(QByteArray::number(qint64(::getpid())) + "\n") < 0)
        std::fprintf(stderr, "cvd_e2e_unitkill: cannot write the ready file\n");
    ready.close();
    for (int i = 0; i < holdSeconds * 20 && !QFile::exists(releaseFile); ++i)
        ::usleep(50000);
    ::kill(::getpid(), SIGKILL);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 9) {
        std::fprintf(stderr, "usage: cvd_e2e_unitkill <data folder> <set> <new name> <point> <pass> <ready file> "
                             "<release file> <seconds>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString set = QString::fromLocal8Bit(argv[2]);
    const QString newName = QString::fromLocal8Bit(argv[3]);
    stopPoint = argv[4];
    passesLeft = QString::fromLocal8Bit(argv[5]).toInt();
    readyFile = QString::fromLocal8Bit(argv[6]);
    releaseFile = QString::fromLocal8Bit(argv[7]);
    holdSeconds = QString::fromLocal8Bit(argv[8]).toInt();
    if (passesLeft < 1 || holdSeconds < 1 || !QDir::setCurrent(folder)) {
        std::fprintf(stderr, "cvd_e2e_unitkill: bad arguments\n");
        return 2;
    }
    // The tables of the data folder, as the program opens them.
    SetDataFolder(folder);
    SETDELETED(true);
    DbSetTestHook([](const char* point) {
        if (stopPoint == point && --passesLeft == 0)
            StopHere();
    });
    const RENAMERESULT result = RENAMESET(set, newName);
    std::fprintf(stderr, "cvd_e2e_unitkill: the rename ended (result %d) without reaching %s\n", int(result),
                 stopPoint.c_str());
    return 1;
}
