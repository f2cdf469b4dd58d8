// cvd_e2e_writerlock <table> <seconds> <ready file>
//
// Another workstation that is writing a table and has stopped: it opens the
// table shared, as any workstation does, and holds the table's writer lock
// (the lock every writer of a shared table holds while it writes), creates
// the ready file once it holds it, and keeps it for the given number of
// seconds (or until it is ended). It writes nothing.
#include "platform/dbf/dbf.h"
#include "platform/dbf/dbfcore.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: cvd_e2e_writerlock <table> <seconds> <ready file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int seconds = QString::fromLocal8Bit(argv[2]).toInt();
    DBSERVER table(path, true, true);
    if (!table.USED()) {
        std::fprintf(stderr, "cvd_e2e_writerlock: %s cannot be opened\n", argv[1]);
        return 1;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = cvd::dbfcore::kWriterLockPos;
    fl.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        std::fprintf(stderr, "cvd_e2e_writerlock: the writer lock of %s cannot be taken\n", argv[1]);
        return 1;
    }
    QFile ready(QString::fromLocal8Bit(argv[3]));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    ::sleep(unsigned(seconds));
    ::close(fd);
    table.CLOSE();
    return 0;
}
